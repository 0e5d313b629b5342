/*
 * Draws one message row and redraws it when the pointer enters or leaves. configure stores a copy
 * of the envelope and the callbacks, and until then draw paints nothing and perform does nothing.
 * Hovering and key focus both make the row active, which switches its background and text colours
 * in draw. Layout is worked out anew on each draw from the current width and the measured date.
 */
#include "mail/MessageRowCell.h"

#include "mail/MailRowDate.h"
#include "platform/Appearance.h"
#include "platform/Calendar.h"
#include "platform/Canvas.h"
#include "platform/Clock.h"
#include "platform/DateFormat.h"
#include "platform/TextLayout.h"

#include <array>
#include <functional>

namespace mail {

namespace {

const platform::Font kSenderFont{13, platform::FontWeight::regular};
const platform::Font kUnreadSenderFont{13, platform::FontWeight::bold};
const platform::Font kSmallFont{11, platform::FontWeight::regular};
// The unread dot spans 14 to 23, which leaves 8 points before the text. Read rows use the same
// start, so the text stays aligned.
constexpr double kTextX = 31;

// Blue, green, orange, purple, pink, teal.
const std::array<platform::Color, MessageRowCell::kAccountColorCount> kAccountColors{{
    {0.0, 0.48, 1.0, 1.0},
    {0.2, 0.78, 0.35, 1.0},
    {1.0, 0.58, 0.0, 1.0},
    {0.69, 0.32, 0.87, 1.0},
    {1.0, 0.18, 0.33, 1.0},
    {0.19, 0.69, 0.78, 1.0},
}};

// Cuts `text` with an ellipsis so it fits `maxWidth`.
std::string fitted(const std::string& text, const platform::Font& font, double maxWidth) {
  // Text that fits is returned whole, so the ellipsis appears only after a real cut.
  if (platform::Canvas::measureText(text, font).width <= maxWidth) return text;
  std::string cut = text;
  while (!cut.empty()) {
    do {
      cut.pop_back();
    } while (!cut.empty() && (static_cast<unsigned char>(cut.back()) & 0xC0) == 0x80);
    // A lead byte without its continuation bytes is not valid UTF-8, so it has to go before the
    // ellipsis is added.
    if (!cut.empty() && (static_cast<unsigned char>(cut.back()) & 0xC0) == 0xC0) cut.pop_back();
    if (platform::Canvas::measureText(cut + "\u2026", font).width <= maxWidth) return cut + "\u2026";
  }
  // Reached when even the ellipsis alone is too wide. It is still returned for a positive width,
  // while zero or less gives an empty text.
  return maxWidth > 0 ? "\u2026" : "";
}

}  // namespace

std::string RowDateFormat::string(platform::Date date) {
  const auto calendar = platform::Calendar::current();
  using Style = platform::DateFormat::Style;
  // The choice depends on the current time, so the same date can give another text on a later
  // draw.
  switch (MailRowDate::style(date, platform::Clock::now(), calendar)) {
    case MailRowDate::Style::time: return platform::DateFormat::localizedString(date, Style::none, Style::shortStyle);
    case MailRowDate::Style::yesterday: return "Yesterday";
    case MailRowDate::Style::weekday: return platform::DateFormat::format(date, "EEE");
    case MailRowDate::Style::monthDay: return platform::DateFormat::format(date, "MMM d");
    case MailRowDate::Style::shortDate: return platform::DateFormat::localizedString(date, Style::shortStyle, Style::none);
  }
  return "";
}

MessageRowCell::MessageRowCell() : View(platform::Rect::make(0, 0, 440, 50)) {
  setIdentifier(kReuseID);
  using namespace platform::TrackingOption;
  addTrackingArea(bounds(), mouseEnteredAndExited | activeAlways | inVisibleRect);
}

void MessageRowCell::configure(const Envelope& envelope, bool showAccount,
                               std::function<void(GmailRowAction, const Envelope&)> onAction,
                               std::function<void(const Envelope&, platform::Point)> onOpenAttachment) {
  // The cell keeps its own copy, so the caller's envelope need not outlive this call.
  envelope_ = envelope;
  showAccount_ = showAccount;
  onAction_ = std::move(onAction);
  onOpenAttachment_ = std::move(onOpenAttachment);
  // A reused cell must not show the previous message as hovered. keyFocused is left as it is.
  hovered = false;
  setToolTip(showAccount ? envelope.accountEmail : "");
  setNeedsDisplay();
}

void MessageRowCell::perform(GmailRowAction action) {
  // The callback gets a reference to the cell's own copy, which the next configure overwrites, so
  // it should not be kept.
  if (envelope_ && onAction_) onAction_(action, *envelope_);
}

// Different accounts can share one of the six colours. std::hash promises equal results only
// within one run of the program, so the index should not be stored.
std::size_t MessageRowCell::accountColorIndex(const std::string& accountId) {
  // An unsigned hash has no most negative value whose magnitude would overflow.
  return std::hash<std::string>{}(accountId) % kAccountColorCount;
}

std::string MessageRowCell::secondLine(const Envelope& envelope) {
  if (envelope.snippet.empty()) return envelope.subject;
  return envelope.subject + "  -  " + envelope.snippet;
}

void MessageRowCell::draw(platform::Canvas& canvas) {
  if (!envelope_) return;
  using platform::NamedColor;
  const auto appearance = effectiveAppearance();
  const double width = frame().width();
  const bool active = isActive();
  const auto activeText = platform::Appearance::resolve(NamedColor::alternateSelectedControlText, appearance);
  const auto primary = active ? activeText : platform::Appearance::resolve(NamedColor::label, appearance);
  const auto secondary = active ? activeText : platform::Appearance::resolve(NamedColor::secondaryLabel, appearance);
  // The background goes first, as it would otherwise cover the dot and the texts.
  if (active) {
    canvas.fillRect(platform::Rect::make(0, 0, width, frame().height()),
                    platform::Appearance::resolve(NamedColor::selectedContentBackground, appearance));
  }
  // Top-down coordinates: the first line sits in the upper half, the second below it.
  constexpr double kFirstBaseline = 20;
  constexpr double kSecondBaseline = 38;
  if (envelope_->isUnread) {
    // On the selected background the dot takes the text colour to stay visible. Otherwise it shows
    // the account's colour if accounts are shown, or else the accent colour.
    const auto dot = active ? activeText
                     : showAccount_ ? kAccountColors[accountColorIndex(envelope_->accountId)]
                                    : platform::Appearance::resolve(NamedColor::controlAccent, appearance);
    canvas.fillOval(platform::Rect::make(14, kFirstBaseline - 9.5, 9, 9), dot);
  }
  const std::string date = RowDateFormat::string(envelope_->date);
  const double dateWidth = platform::Canvas::measureText(date, kSmallFont).width;
  const double clipReserve = envelope_->hasAttachments ? 16 : 0;
  const auto& senderFont = envelope_->isUnread ? kUnreadSenderFont : kSenderFont;
  // The date is measured first because the sender gets what it leaves. At width 440 with a date 40
  // wide, the sender has 440 - 31 - 12 - 40 - 8 = 349 points, or 333 with attachments.
  canvas.drawText(fitted(envelope_->from, senderFont, width - kTextX - 12 - dateWidth - clipReserve - 8),
                  {kTextX, kFirstBaseline}, senderFont, primary);
  canvas.drawText(date, {width - 12 - dateWidth, kFirstBaseline - 1}, kSmallFont, secondary);
  canvas.drawText(fitted(secondLine(*envelope_), kSmallFont, width - kTextX - 12 - 75), {kTextX, kSecondBaseline},
                  kSmallFont, secondary);
}

void MessageRowCell::mouseEntered(const platform::Event&) {
  // A repeated event changes nothing, so it asks for no redraw.
  if (hovered) return;
  hovered = true;
  refreshActiveState();
}

void MessageRowCell::mouseExited(const platform::Event&) {
  if (!hovered) return;
  hovered = false;
  refreshActiveState();
}

}  // namespace mail
