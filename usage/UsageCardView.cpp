/*
 * Shows one usage card from a stored copy of its model. configure() puts the model's texts into
 * the subviews and then calls layout(), which measures those texts to share out the card's width.
 * The body, ring and badge are not subviews: draw() paints them from the same stored model. The
 * badge also takes its height from the sub-caption's frame and hidden flag, so the frames have to
 * be current before painting. Hovering only passes the stored tooltip text on to a shared tooltip
 * that the card does not own.
 */
#include "usage/UsageCardView.h"

#include "app/PopoverTooltip.h"
#include "app/TextCase.h"
#include "platform/Canvas.h"
#include "platform/ImageView.h"
#include "platform/SymbolCatalogue.h"
#include "platform/TextField.h"
#include "app/SeverityColors.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace usage {

namespace {

// Taken off the right end of a caption line that shares its height with the badge.
constexpr double kBadgeRoom = 32;
constexpr double kEdge = 14;
// Clear of the icon, which ends at x = 35. On a token card the label starts here instead of the
// number.
constexpr double kNumberX = 46;
const char* const kBadgeText = "EST";
const platform::Font kBadgeFont{8, platform::FontWeight::bold};

const platform::Font kCaptionFont{11, platform::FontWeight::regular};
const platform::Font kSubCaptionFont{10, platform::FontWeight::regular};
// The smallest a caption line's font becomes to leave the label its whole width.
constexpr double kSmallestCaptionSize = 8;
constexpr double kCaptionSlack = 8;
constexpr double kCaptionMost = 150;
// A caption never gives way to a long label beyond this width.
constexpr double kCaptionLeast = 48;

// Rounded up, since a field even a fraction narrower than its text would lose the end of it.
double intrinsicWidth(const platform::TextField& field) { return std::ceil(field.intrinsicContentSize().width); }

// The width a caption line takes at the right of a card: its text and some slack, as much as
// `room` (the space right of the label's text) allows. The label names the card, and in this
// font a Codex window's reset line with its slack would leave the label only its first letters
// ("COD…"), so where a caption and the label cannot both fit, the caption's slack goes first,
// then its font shrinks towards kSmallestCaptionSize, and only then is it cut. Where both fit
// this is the caption's text plus the slack, at most kCaptionMost.
double captionWidth(platform::TextField& field, const platform::Font& usual, double room) {
  // An earlier layout may have left a smaller font on the field. Measuring with that would keep
  // the caption small after the card had room again.
  field.setFont(usual);
  const double natural = intrinsicWidth(field);
  const double wanted = std::min(natural + kCaptionSlack, kCaptionMost);
  // A long label can make `room` negative. The floor is kCaptionLeast, or the wanted width if that
  // is less: a text of 30 wants 38 and gets 38 even when `room` is -5.
  room = std::max(room, std::min(wanted, kCaptionLeast));
  if (wanted <= room) return wanted;
  // Only part of the slack fits: a text of 100 wants 108, and with a room of 103 it takes 103 at
  // its usual font.
  if (natural <= room) return room;
  // Whole points down, so that few sizes (each a font to load) come up.
  for (double size = std::ceil(usual.size) - 1; size >= kSmallestCaptionSize; --size) {
    field.setFont(platform::Font{size, usual.weight});
    // From 11 points this tries 10, 9 and 8, and stops at the first size that fits.
    if (intrinsicWidth(field) <= room || size - 1 < kSmallestCaptionSize) break;
  }
  // At the smallest size the text may still be wider than the room; the field then gets the room
  // and truncates its tail.
  return std::min({intrinsicWidth(field), room, kCaptionMost});
}

// The parent takes ownership of the field. The returned reference is what the card keeps as a
// plain pointer, valid as long as the field stays a subview.
platform::TextField& addLabel(platform::View& parent, platform::Font font, platform::DynamicColor color,
                              platform::TextAlignment alignment) {
  auto field = platform::TextField::label("");
  field->setFont(font);
  field->setTextColor(color);
  field->setAlignment(alignment);
  field->setLineBreakMode(platform::LineBreakMode::truncatingTail);
  return parent.addSubview(std::move(field));
}

}  // namespace

// The subviews are made once and reused for each model. Their pointers are set here, so
// configure() and layout() use them without a null check.
UsageCardView::UsageCardView(const platform::Rect& frame) : View(frame) {
  auto icon = std::make_unique<platform::ImageView>();
  icon->setImageScaling(platform::ImageScaling::proportionallyUpOrDown);
  icon->setContentTintColor(platform::DynamicColor(platform::NamedColor::controlAccent));
  icon->setHidden(true);
  iconView_ = &addSubview(std::move(icon));
  // The rounded design is not offered here; the plain system font stands in.
  bigField_ = &addLabel(*this, {17, platform::FontWeight::semibold}, platform::NamedColor::label, platform::TextAlignment::left);
  // Replaces the truncating mode from addLabel, so a number wider than its field is clipped and
  // shows no ellipsis.
  bigField_->setLineBreakMode(platform::LineBreakMode::clipping);
  labelField_ = &addLabel(*this, {12.5, platform::FontWeight::medium}, platform::NamedColor::label, platform::TextAlignment::natural);
  captionField_ = &addLabel(*this, kCaptionFont, platform::NamedColor::secondaryLabel, platform::TextAlignment::right);
  subCaptionField_ = &addLabel(*this, kSubCaptionFont, platform::NamedColor::secondaryLabel, platform::TextAlignment::right);
  subCaptionField_->setHidden(true);
}

const platform::DynamicColor& UsageCardView::bodyFill() {
  // Built on first use and shared by the cards; draw() resolves it against the appearance in force
  // at that moment.
  static const platform::DynamicColor color = platform::DynamicColor::byAppearance(platform::Color::black(0.06), platform::Color::white(0.10));
  return color;
}

const platform::DynamicColor& UsageCardView::bodyStroke() {
  static const platform::DynamicColor color = platform::DynamicColor::byAppearance(platform::Color::black(0.045), platform::Color::white(0.05));
  return color;
}

std::optional<platform::DynamicColor> UsageCardView::severityColor(std::optional<int> percent) {
  // The tests run upwards, so each needs only its upper bound: 74 is yellow, 75 is orange. An
  // absent percent gives no colour, and configure() falls back to the label colour.
  if (!percent || *percent < 60) return std::nullopt;
  if (*percent < 75) return SeverityColors::yellow();
  if (*percent < 90) return SeverityColors::orange();
  return SeverityColors::red();
}

std::optional<double> UsageCardView::ringProgress(double fraction) {
  // Not a number has to be caught here, because it fails both comparisons and would otherwise be
  // returned as an angle factor.
  if (std::isnan(fraction) || fraction >= 1) return 1.0;
  if (fraction <= 0) return std::nullopt;
  return fraction;
}

// A card may be configured again with another kind of model, so each branch sets the texts and
// hidden flags it affects, clearing what the previous model left.
void UsageCardView::configure(const UsageCardModel& model) {
  model_ = model;
  const bool tokenCard = model.isTokenCount();
  bigField_->setStringValue(model.bigNumber);
  bigField_->setTextColor(severityColor(model.severityPercent).value_or(platform::NamedColor::label));
  bigField_->setAlignment(tokenCard ? platform::TextAlignment::right : platform::TextAlignment::left);

  if (!model.fraction) {
    auto image = platform::SymbolCatalogue::symbol(model.symbol, 14, platform::FontWeight::semibold);
    // The lookup can yield no image; the icon view is then still shown, with nothing set in it.
    if (image) image->isTemplate = true;
    iconView_->setImage(std::move(image));
    iconView_->setAccessibilityLabel(model.label);
    iconView_->setHidden(false);
  } else {
    iconView_->setHidden(true);
  }

  // The caption moves into the label here: "Today" with the caption "Tokens" reads "Today TOKENS",
  // and both lines at the right are emptied.
  if (tokenCard) {
    labelField_->setStringValue(model.label + " " + TextCase::upper(model.caption));
    captionField_->setStringValue("");
    captionField_->setHidden(true);
    subCaptionField_->setStringValue("");
    subCaptionField_->setHidden(true);
  } else {
    labelField_->setStringValue(model.label);
    captionField_->setHidden(false);
    if (model.showsResetLine()) {
      captionField_->setStringValue(*model.resetText);
      subCaptionField_->setStringValue(model.caption);
      // With an empty caption the reset text stands alone, and layout() centres it as a single
      // line.
      subCaptionField_->setHidden(model.caption.empty());
    } else {
      captionField_->setStringValue(model.caption);
      subCaptionField_->setStringValue("");
      subCaptionField_->setHidden(true);
    }
  }
  tooltipText_ = model.tooltip;
  // Comes after the texts and hidden flags are set, since layout() measures the former and picks
  // its arrangement by the latter.
  layout();
  setNeedsDisplay();
}

void UsageCardView::layout() {
  const double w = bounds().width();
  const double cy = bounds().height() / 2;
  // Centred on x = 26, the same centre draw() gives the ring.
  iconView_->setFrame(platform::Rect::make(17, cy - 9, 18, 18));

  if (isTokenCard()) {
    // The number hugs the right edge and the label takes the rest. In a card 300 wide, a number
    // text of 40 gets a field of 46 at x = 240, and the label gets 184 after a gap of 10.
    const double m = std::min(intrinsicWidth(*bigField_) + 6, 96.0);
    bigField_->setFrame(platform::Rect::make(w - kEdge - m, cy - 10.5, m, 21));
    labelField_->setFrame(platform::Rect::make(kNumberX, cy - 8.5, std::max(w - kEdge - m - 10 - kNumberX, 10.0), 17));
    return;
  }

  const double m = std::min(intrinsicWidth(*bigField_) + 4, 64.0);
  bigField_->setFrame(platform::Rect::make(kNumberX, cy - 10.5, m, 21));
  const double labelX = kNumberX + m + 6;
  const bool estimate = model_ && model_->badge == SourceBadge::estimate;
  // The right end of the line beside the badge: in a card 300 wide, 286 without a badge and 254
  // with one.
  const double r = w - kEdge - (estimate ? kBadgeRoom : 0);
  // Where the label's text ends, with the usual gap after it.
  const double labelEnd = labelX + intrinsicWidth(*labelField_) + 6;
  double rightLimit = r;
  if (subCaptionField_->isHidden()) {
    const double c = captionWidth(*captionField_, kCaptionFont, r - labelEnd);
    captionField_->setFrame(platform::Rect::make(r - c, cy - 7.5, c, 15));
    rightLimit = r - c;
  } else {
    // With two lines the badge sits beside the lower one, so the upper line may run to the card's
    // edge and only the lower one stops at `r`.
    const double c = captionWidth(*captionField_, kCaptionFont, w - kEdge - labelEnd);
    const double s = captionWidth(*subCaptionField_, kSubCaptionFont, r - labelEnd);
    captionField_->setFrame(platform::Rect::make(w - kEdge - c, cy - 13, c, 13));
    subCaptionField_->setFrame(platform::Rect::make(r - s, cy + 1, s, 12));
    // The label is one line centred across both captions, so it must end before whichever starts
    // further left.
    rightLimit = std::min(r - s, w - kEdge - c);
  }
  labelField_->setFrame(platform::Rect::make(labelX, cy - 8.5, std::max(rightLimit - 6 - labelX, 10.0), 17));
}

std::optional<platform::Rect> UsageCardView::badgeRect() const {
  if (!model_ || model_->badge != SourceBadge::estimate) return std::nullopt;
  const double centerY = subCaptionField_->isHidden() ? bounds().height() / 2 : subCaptionField_->frame().midY();
  const platform::TextMetrics size = platform::Canvas::measureText(kBadgeText, kBadgeFont);
  const double h = size.height() + 2;
  // The capsule has 4 points of padding on each side of its text and ends 12 from the card's right
  // edge.
  return platform::Rect::make(bounds().width() - 12 - size.width - 8, centerY - h / 2, size.width + 8, h);
}

void UsageCardView::draw(platform::Canvas& canvas) {
  if (!model_) return;
  const platform::AppearanceName appearance = effectiveAppearance();
  const double h = bounds().height();
  // Inset by half the stroke's width, so the one-point outline stays within the bounds.
  const platform::Rect body = platform::Rect::make(0, 0, bounds().width(), h).insetBy(0.5, 0.5);
  canvas.fillRoundedRect(body, 10, bodyFill().resolve(appearance));
  canvas.strokeRoundedRect(body, 10, bodyStroke().resolve(appearance), 1);

  if (model_->fraction) {
    // The canvas is y-down, so its clockwise is the screen's: twelve o'clock is -pi/2.
    const platform::Point centre{26, h / 2};
    // The full grey track goes first, because the accent arc is painted over it.
    canvas.strokeArc(centre, 10, 0, 2 * std::numbers::pi,
                     platform::Appearance::resolve(platform::NamedColor::quaternaryLabel, appearance), 4, false);
    if (const auto p = ringProgress(*model_->fraction)) {
      // A share of 0.25 runs from -pi/2 to 0, which is three o'clock.
      const double start = -std::numbers::pi / 2;
      canvas.strokeArc(centre, 10, start, start + 2 * std::numbers::pi * *p,
                       platform::Appearance::resolve(platform::NamedColor::controlAccent, appearance), 4, true);
    }
  }

  if (const auto rect = badgeRect()) {
    canvas.fillRoundedRect(*rect, rect->height() / 2, SeverityColors::badgeOrange());
    const platform::TextMetrics size = platform::Canvas::measureText(kBadgeText, kBadgeFont);
    // The offsets match badgeRect(): 4 points of side padding and 1 above, then the ascent down to
    // the baseline.
    canvas.drawText(kBadgeText, platform::Point{rect->minX() + 4, rect->minY() + 1 + size.ascent}, kBadgeFont,
                    platform::Color::white());
  }
}

// The old areas go first; otherwise each call would add another one and a single hover would be
// reported several times.
void UsageCardView::updateTrackingAreas() {
  while (!trackingAreas().empty()) removeTrackingArea(trackingAreas().front().id);
  addTrackingArea(platform::Rect{}, platform::TrackingOption::mouseEnteredAndExited | platform::TrackingOption::activeAlways |
                                        platform::TrackingOption::inVisibleRect);
}

void UsageCardView::mouseEntered(const platform::Event&) {
  // The tooltip is held weakly, so once its owner has released it hovering does nothing. A card
  // without tooltip text still sends a request, with an empty string.
  if (auto tooltip = tooltip_.lock()) tooltip->request(tooltipText_.value_or(""), *this, bounds());
}

void UsageCardView::mouseExited(const platform::Event&) {
  if (auto tooltip = tooltip_.lock()) tooltip->cancel();
}

}  // namespace usage
