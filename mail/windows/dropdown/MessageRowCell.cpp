#include "mail/windows/dropdown/MessageRowCell.h"

#include "app/FirstMouseButton.h"
#include "app/UnicodeText.h"
#include "mail/windows/dropdown/GmailListPopoverControls.h"
#include "mail/windows/dropdown/MailRowDate.h"
#include "platform/Appearance.h"
#include "platform/Button.h"
#include "platform/Calendar.h"
#include "platform/Canvas.h"
#include "platform/Clock.h"
#include "platform/DateFormat.h"
#include "platform/InputState.h"
#include "platform/Locale.h"
#include "platform/Menu.h"
#include "platform/SymbolCatalogue.h"
#include "platform/TextLayout.h"

#include <array>
#include <functional>
#include <memory>

namespace mail {

namespace {

const platform::Font kSenderFont{13, platform::FontWeight::regular};
const platform::Font kUnreadSenderFont{13, platform::FontWeight::bold};
const platform::Font kSmallFont{11, platform::FontWeight::regular};
constexpr double kTextX = 31;

// Blue, green, orange, purple, pink, teal: the system colours, each with its dark form.
const std::array<platform::DynamicColor, MessageRowCell::kAccountColorCount> kAccountColors{{
    platform::NamedColor::systemBlue,
    platform::NamedColor::systemGreen,
    platform::NamedColor::systemOrange,
    platform::NamedColor::systemPurple,
    platform::NamedColor::systemPink,
    platform::NamedColor::systemTeal,
}};

std::optional<platform::Icon> clipGlyph() { return platform::SymbolCatalogue::symbol("paperclip", 10); }

// A control of the drop-down, so it acts on the first click as its row does.
std::unique_ptr<platform::Button> actionButton(const char* symbol, const char* tip, std::function<void()> action) {
  auto button = std::make_unique<FirstMouseButton>("", std::move(action));
  button->setImage(platform::SymbolCatalogue::symbol(symbol, 12));
  button->setBordered(false);
  button->setBezelStyle(platform::BezelStyle::regularSquare);
  button->setImagePosition(platform::ImagePosition::imageOnly);
  button->setToolTip(tip);
  return button;
}

// The four formatters, made once in the user's locale and time zone and kept; made again only
// should either change.
struct RowFormatters {
  using Format = platform::DateFormat;
  RowFormatters(std::string localeIdentifier, std::string timeZoneIdentifier)
      : locale(std::move(localeIdentifier)), timeZone(std::move(timeZoneIdentifier)) {}
  std::string locale;
  std::string timeZone;
  Format time{Format::Style::none, Format::Style::shortStyle};
  Format weekday{Format::Template{"EEE"}};
  Format day{Format::Template{"MMMd"}};
  Format shortDate{Format::Style::shortStyle, Format::Style::none};
};

const RowFormatters& rowFormatters(const platform::Calendar& calendar) {
  static std::unique_ptr<RowFormatters> shared;
  std::string locale = platform::Locale::currentIdentifier();
  const std::string& zone = calendar.timeZoneIdentifier();
  if (!shared || shared->locale != locale || shared->timeZone != zone) {
    shared = std::make_unique<RowFormatters>(std::move(locale), zone);
  }
  return *shared;
}

}  // namespace

std::string RowDateFormat::string(platform::Date date) {
  const auto calendar = platform::Calendar::current();
  const RowFormatters& formats = rowFormatters(calendar);
  switch (MailRowDate::style(date, platform::Clock::now(), calendar)) {
    case MailRowDate::Style::time: return formats.time.format(date);
    case MailRowDate::Style::yesterday: return "Yesterday";
    case MailRowDate::Style::weekday: return formats.weekday.format(date);
    case MailRowDate::Style::monthDay: return formats.day.format(date);
    case MailRowDate::Style::shortDate: return formats.shortDate.format(date);
  }
  return "";
}

std::string MessageRowCell::truncate(const std::string& text, const platform::Font& font, double maxWidth) {
  if (maxWidth <= 0) return "";
  if (platform::Canvas::measureText(text, font).width <= maxWidth) return text;
  // One user-perceived character at a time, so an accent or a flag is never split.
  const std::string whole = UnicodeText::repaired(text);
  const std::vector<std::size_t> bounds = UnicodeText::characterBounds(whole);
  std::size_t kept = bounds.size() - 1;
  while (kept > 0) {
    if (platform::Canvas::measureText(whole.substr(0, bounds[kept]) + "\u2026", font).width <= maxWidth) break;
    --kept;
  }
  return whole.substr(0, bounds[kept]) + "\u2026";
}

MessageRowCell::MessageRowCell() : View(platform::Rect::make(0, 0, 440, 50)) {
  setIdentifier(kReuseID);
  markButton_ = &addSubview(actionButton("envelope.badge", "Mark As Read", [this] {
    if (envelope_) perform(envelope_->isUnread ? GmailRowAction::markRead : GmailRowAction::markUnread);
  }));
  archiveButton_ = &addSubview(actionButton("archivebox", "Archive", [this] { perform(GmailRowAction::archive); }));
  trashButton_ = &addSubview(actionButton("trash", "Delete", [this] { perform(GmailRowAction::trash); }));
  auto clip = std::make_unique<ClipButton>();
  clip->setImage(clipGlyph());
  clip->setAccessibilityLabel("Has Attachment");
  clip->setBordered(false);
  clip->setBezelStyle(platform::BezelStyle::regularSquare);
  clip->setImagePosition(platform::ImagePosition::imageOnly);
  clip->setToolTip("Open Attachment");
  clip->setHidden(true);
  clip->setAction([this] {
    if (envelope_ && envelope_->hasAttachments && onOpenAttachment_) {
      onOpenAttachment_(*envelope_, platform::InputState::mouseLocation());
    }
  });
  clipButton_ = &addSubview(std::move(clip));
  using namespace platform::TrackingOption;
  addTrackingArea(bounds(), mouseEnteredAndExited | activeAlways | inVisibleRect);
}

void MessageRowCell::configure(const Envelope& envelope, bool showAccount,
                               std::function<void(GmailRowAction, const Envelope&)> onAction,
                               std::function<void(const Envelope&, platform::Point)> onOpenAttachment) {
  envelope_ = envelope;
  showAccount_ = showAccount;
  onAction_ = std::move(onAction);
  onOpenAttachment_ = std::move(onOpenAttachment);
  hovered = false;
  const bool unread = envelope.isUnread;
  markButton_->setImage(platform::SymbolCatalogue::symbol(unread ? "envelope.badge" : "envelope.open", 12));
  markButton_->setToolTip(unread ? "Mark As Read" : "Mark As Unread");
  for (auto* button : {markButton_, archiveButton_, trashButton_}) button->setContentTintColor(std::nullopt);
  clipButton_->setHidden(!envelope.hasAttachments);
  clipButton_->setContentTintColor(platform::DynamicColor(platform::NamedColor::secondaryLabel));
  setToolTip(showAccount ? envelope.accountEmail : "");
  layout();
  setNeedsDisplay();
}

void MessageRowCell::refreshActiveState() {
  const bool active = isActive();
  const platform::DynamicColor activeTint(platform::NamedColor::alternateSelectedControlText);
  for (auto* button : {markButton_, archiveButton_, trashButton_}) {
    button->setContentTintColor(active ? std::optional(activeTint) : std::nullopt);
  }
  clipButton_->setContentTintColor(active ? activeTint : platform::DynamicColor(platform::NamedColor::secondaryLabel));
  setNeedsDisplay();
}

void MessageRowCell::layout() {
  const double width = frame().width();
  constexpr double y = 5;
  trashButton_->setFrame(platform::Rect::make(width - kRightPad - kButtonSize, y, kButtonSize, kButtonSize));
  archiveButton_->setFrame(platform::Rect::make(width - 55, y, kButtonSize, kButtonSize));
  markButton_->setFrame(platform::Rect::make(width - 78, y, kButtonSize, kButtonSize));
  if (!envelope_ || !envelope_->hasAttachments) return;
  const double dateWidth = platform::Canvas::measureText(RowDateFormat::string(envelope_->date), kSmallFont).width;
  const platform::Size clip = clipSize();
  // Its bottom edge 23 pt below the row's top, on the sender line.
  clipButton_->setFrame(platform::Rect::make(width - kRightPad - dateWidth - kClipGap - clip.width, frame().height() - 23,
                                             clip.width, clip.height));
}

std::unique_ptr<platform::Menu> MessageRowCell::contextMenu() {
  if (!envelope_) return nullptr;
  auto menu = std::make_unique<platform::Menu>();
  auto add = [&](const char* title, GmailRowAction action) {
    auto& item = menu->addItem(title, [this, action](platform::MenuItem&) {
      if (envelope_ && onAction_) onAction_(action, *envelope_);
    });
    item.setRepresentedObject(action);
  };
  add("Archive", GmailRowAction::archive);
  const bool unread = envelope_->isUnread;
  add(unread ? "Mark As Read" : "Mark As Unread", unread ? GmailRowAction::markRead : GmailRowAction::markUnread);
  menu->addItem(platform::MenuItem::separator());
  add("Report Spam", GmailRowAction::spam);
  add("Move To Trash", GmailRowAction::trash);
  return menu;
}

void MessageRowCell::perform(GmailRowAction action) {
  if (envelope_ && onAction_) onAction_(action, *envelope_);
}

std::optional<platform::Color> MessageRowCell::dotColor() const {
  if (!envelope_ || !envelope_->isUnread) return std::nullopt;
  const auto appearance = effectiveAppearance();
  if (isActive()) return platform::Appearance::resolve(platform::NamedColor::alternateSelectedControlText, appearance);
  if (showAccount_) return kAccountColors[accountColorIndex(envelope_->accountId)].resolve(appearance);
  return platform::Appearance::resolve(platform::NamedColor::controlAccent, appearance);
}

platform::Size MessageRowCell::clipSize() {
  static const platform::Size size = [] {
    const auto glyph = clipGlyph();
    return glyph ? glyph->size() : platform::Size{11, 11};
  }();
  return size;
}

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
  if (active) {
    canvas.fillRect(platform::Rect::make(0, 0, width, frame().height()),
                    platform::Appearance::resolve(NamedColor::selectedContentBackground, appearance));
  }
  // The first line's texts stand 24 pt below the top (the date 1 pt higher), the second
  // line's 9 pt above the bottom.
  const double top = frame().height() - 24;
  if (const auto dot = dotColor()) canvas.fillOval(platform::Rect::make(14, top + 3, 9, 9), *dot);
  const std::string date = RowDateFormat::string(envelope_->date);
  const auto dateMetrics = platform::Canvas::measureText(date, kSmallFont);
  const double dateWidth = dateMetrics.width;
  const double clipReserve = envelope_->hasAttachments ? clipSize().width + kClipGap : 0;
  const auto& senderFont = envelope_->isUnread ? kUnreadSenderFont : kSenderFont;
  canvas.drawTextAt(MessageRowCell::truncate(envelope_->from, senderFont, width - kTextX - 12 - dateWidth - clipReserve - 8),
                    {kTextX, top}, senderFont, primary);
  canvas.drawTextAt(date, {width - 12 - dateWidth, top + 1}, kSmallFont, secondary);
  canvas.drawTextAt(MessageRowCell::truncate(MessageRowCell::secondLine(*envelope_), kSmallFont, width - kTextX - 12 - 75),
                    {kTextX, 9}, kSmallFont, secondary);
}

void MessageRowCell::mouseEntered(const platform::Event&) {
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
