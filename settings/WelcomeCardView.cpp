#include "settings/WelcomeCardView.h"

#include "platform/Appearance.h"
#include "platform/Button.h"
#include "platform/Canvas.h"
#include "platform/TextField.h"
#include "platform/TextLayout.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

namespace {

using WelcomeFlow::CardState;
using Kind = WelcomeCardView::Illustration::Kind;

constexpr double kContentWidth = 400;
constexpr double kIllustrationHeight = 168;
constexpr double kRingRadius = 47;
constexpr double kRingWidth = 10;

struct CardText {
  Kind kind;
  const char* title;
  const char* body;
  const char* footnote;
  const char* primary;
  const char* secondary;
};

CardText cardText(CardState state) {
  switch (state) {
    case CardState::welcome:
      return {Kind::moat, "A Calmer Menu Bar, Instantly.",
              "Quorvel Hides Other Apps' Icons Behind A \u2039 - Reveal Them Anytime.", "", "Tidy My Menu Bar", "Not Now"};
    case CardState::accessibilityPrime:
      return {Kind::shield, "Turn On Icon Hiding",
              "To Hide Other Apps' Icons, Quorvel Needs Accessibility.  It Only Reads The Menu Bar, And What It Reads "
              "Stays On Your Mac.",
              "", "Continue", "Not Now"};
    case CardState::accessibilityWaiting:
      return {Kind::waiting, "Waiting For Access\u2026", "", "", "", ""};
    case CardState::granted:
      return {Kind::granted, "Ready To Hide Icons", "Nothing Is Deleted - Open Them From The \u2039 Anytime.", "",
              "Continue", ""};
    case CardState::denied:
      return {Kind::settings, "No Rush", "No Problem - You Can Turn This On Anytime In Settings.", "",
              "Open Accessibility Settings\u2026", "Continue"};
    case CardState::aiWithNumber:
      return {Kind::gauge, "Your Usage, Right Now",
              "Quorvel Reads Your Claude And Codex Usage - Here's Your Number Right Now.",
              "Press \u2325Space For Quick Search.", "Continue", ""};
    case CardState::aiEmpty:
      return {Kind::gauge, "Your Usage, Right Now", "It'll Fill In As You Use Claude Code.",
              "Press \u2325Space For Quick Search.", "Continue", ""};
    case CardState::done:
      return {Kind::dockless, "You're All Set",
              "Quorvel Lives In Your Menu Bar - No Dock Icon Once This Window Closes.", "", "Start Using Quorvel",
              "Set Up Icon Hiding Now"};
  }
  return cardText(CardState::welcome);
}

std::unique_ptr<platform::TextField> label(double size, platform::FontWeight weight, platform::NamedColor colour,
                                           int lines) {
  auto field = platform::TextField::wrappingLabel("");
  field->setFont(platform::TextLayout::systemFont(size, weight));
  field->setTextColor(colour);
  field->setAlignment(platform::TextAlignment::center);
  field->setMaximumNumberOfLines(lines);
  field->setPreferredMaxLayoutWidth(kContentWidth);
  return field;
}

}  // namespace

void WelcomeCardView::Illustration::draw(platform::Canvas& canvas) {
  if (kind != Kind::gauge) return;
  const platform::AppearanceName appearance = effectiveAppearance();
  const auto colour = [appearance](platform::NamedColor name) { return platform::Appearance::resolve(name, appearance); };
  const platform::Rect box = bounds();
  const platform::Point centre{box.midX(), box.midY() - 16};

  canvas.strokeRoundedRect(
      platform::Rect::make(centre.x - kRingRadius, centre.y - kRingRadius, 2 * kRingRadius, 2 * kRingRadius),
      kRingRadius, colour(platform::NamedColor::quaternaryLabel), kRingWidth);

  // Clockwise from the top; drawn as short strokes since the canvas has no arcs.
  const double fraction = std::min(gaugeFraction, 1.0);
  if (fraction > 0) {
    const int steps = std::max(2, static_cast<int>(std::ceil(fraction * 120)));
    const auto at = [&](double share) {
      const double angle = std::numbers::pi / 2 - 2 * std::numbers::pi * share;
      return platform::Point{centre.x + kRingRadius * std::cos(angle), centre.y - kRingRadius * std::sin(angle)};
    };
    for (int i = 0; i < steps; ++i) {
      canvas.strokeLine(at(fraction * i / steps), at(fraction * (i + 1) / steps),
                        colour(platform::NamedColor::controlAccent), kRingWidth);
    }
  }

  const platform::Font centreFont = platform::TextLayout::systemFont(28, platform::FontWeight::bold);
  const platform::TextMetrics centreSize = platform::Canvas::measureText(centerText, centreFont);
  canvas.drawText(centerText,
                  platform::Point{centre.x - centreSize.width / 2, centre.y - centreSize.height() / 2 + centreSize.ascent},
                  centreFont,
                  colour(fraction > 0 ? platform::NamedColor::label : platform::NamedColor::tertiaryLabel));

  if (pillText.empty()) return;
  const platform::Font pillFont = platform::TextLayout::systemFont(12, platform::FontWeight::semibold);
  const platform::TextMetrics pillSize = platform::Canvas::measureText(pillText, pillFont);
  const platform::Rect pill = platform::Rect::make(centre.x - (pillSize.width + 24) / 2, centre.y + 71,
                                                   pillSize.width + 24, pillSize.height() + 10);
  const platform::Color accent = colour(platform::NamedColor::controlAccent);
  canvas.fillRoundedRect(pill, pill.height() / 2, platform::Color{accent.red, accent.green, accent.blue, 0.1});
  canvas.strokeRoundedRect(pill.insetBy(0.5, 0.5), pill.height() / 2 - 0.5,
                           platform::Color{accent.red, accent.green, accent.blue, 0.3}, 1);
  canvas.drawText(pillText, platform::Point{pill.minX() + 12, pill.minY() + 5 + pillSize.ascent}, pillFont,
                  colour(platform::NamedColor::label));
}

WelcomeCardView::WelcomeCardView() : platform::View(platform::Rect::make(0, 0, 480, 560)) {
  illustration = &addSubview(std::make_unique<Illustration>());
  titleField = &addSubview(label(20, platform::FontWeight::bold, platform::NamedColor::label, 2));
  bodyField = &addSubview(label(13, platform::FontWeight::regular, platform::NamedColor::secondaryLabel, 4));
  footnoteField = &addSubview(label(11, platform::FontWeight::regular, platform::NamedColor::secondaryLabel, 2));

  auto primary = std::make_unique<platform::Button>("");
  primary->setBezelStyle(platform::BezelStyle::rounded);
  primary->setKeyEquivalent("\r");
  primary->setAction([this] {
    if (onPrimary) onPrimary();
  });
  primaryButton = &addSubview(std::move(primary));

  auto secondary = std::make_unique<platform::Button>("");
  secondary->setBezelStyle(platform::BezelStyle::inline_);
  secondary->setBordered(false);
  secondary->setFont(platform::TextLayout::systemFont(12));
  secondary->setAction([this] {
    if (onSecondary) onSecondary();
  });
  secondaryButton = &addSubview(std::move(secondary));
  setAccessibilityLabel("Quorvel Welcome");
}

void WelcomeCardView::render(WelcomeFlow::CardState state, double aiFraction, const std::string& aiCenterText,
                             const std::string& aiPillText) {
  const CardText text = cardText(state);
  illustration->kind = text.kind;
  illustration->gaugeFraction = 0;
  illustration->centerText.clear();
  illustration->pillText.clear();
  if (state == CardState::aiWithNumber) {
    illustration->gaugeFraction = aiFraction;
    illustration->centerText = aiCenterText;
    illustration->pillText = aiPillText;
  } else if (state == CardState::aiEmpty) {
    illustration->centerText = "-";
  }
  illustration->setNeedsDisplay();

  titleField->setStringValue(text.title);
  bodyField->setStringValue(text.body);
  bodyField->setHidden(std::string_view(text.body).empty());
  footnoteField->setStringValue(text.footnote);
  footnoteField->setHidden(std::string_view(text.footnote).empty());

  const bool hasPrimary = !std::string_view(text.primary).empty();
  primaryButton->setTitle(text.primary);
  primaryButton->setHidden(!hasPrimary);
  primaryButton->setKeyEquivalent(hasPrimary && state != CardState::denied ? "\r" : "");
  secondaryButton->setTitle(text.secondary);
  secondaryButton->setHidden(std::string_view(text.secondary).empty());

  std::string spoken = text.title;
  if (!std::string_view(text.body).empty()) spoken.append(". ").append(text.body);
  setAccessibilityLabel(spoken);
  illustration->setAccessibilityLabel(text.title);
  layout();
}

void WelcomeCardView::didResize(platform::Size oldSize) {
  View::didResize(oldSize);
  layout();
}

// Texts stacked under the picture in the middle, buttons above the foot; y runs upwards.
void WelcomeCardView::layout() {
  const platform::Rect box = bounds();
  const double left = box.midX() - kContentWidth / 2;
  const auto height = [](const platform::View& view) { return view.isHidden() ? 0.0 : view.fittingSize().height; };
  const double texts = height(*titleField) + height(*bodyField) + height(*footnoteField);
  const double stack = kIllustrationHeight + 10 * 3 + texts;
  double top = box.midY() - 6 + stack / 2;

  illustration->setFrame(platform::Rect::make(left, top - kIllustrationHeight, kContentWidth, kIllustrationHeight));
  top -= kIllustrationHeight + 10;
  for (platform::TextField* field : {titleField, bodyField, footnoteField}) {
    const double h = height(*field);
    field->setFrame(platform::Rect::make(left, top - h, kContentWidth, h));
    if (h > 0) top -= h + 10;
  }

  double bottom = 22 + 7 + 20;
  for (platform::Button* button : {secondaryButton, primaryButton}) {
    if (button->isHidden()) continue;
    const platform::Size size = button->fittingSize();
    button->setFrame(platform::Rect::make(box.midX() - size.width / 2, bottom, size.width, size.height));
    bottom += size.height + 8;
  }
}
