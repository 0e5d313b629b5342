/*
 * Draws the mail status item from values pulled through the callbacks in needs_, and keeps no
 * unread count of its own. A redraw starts from a caller of update() or from the button's
 * appearance observer, which goes through onAppearance() and redraws only when light and dark have
 * swapped. update() compares its result with lastIconPixels_ and the previous item length, so the
 * pixel and layout notices go out only on a difference. The constructor puts the item on the bar,
 * wireButton() connects it, and after remove() an update() posts its account notice and stops
 * there.
 */
#include "mail/controller/icon/MailStatusIcon.h"

#include "app/AppSettings.h"
#include "app/DodiRerDiag.h"
#include "app/StatusItemPositions.h"
#include "mail/windows/status-icon/GmailMark.h"
#include "platform/Appearance.h"
#include "platform/NotificationCenter.h"
#include "platform/StatusButton.h"
#include "platform/StatusItem.h"

#include <algorithm>
#include <cmath>

namespace mail {

namespace {

// The settings value that selects the drawn envelope; update() passes any other value on as a
// symbol name.
constexpr const char* kDefaultGlyph = "mail.default";

// The badge text: the count, capped so the item never grows past three characters.
std::string countText(std::int64_t count) { return count < 100 ? std::to_string(count) : "99+"; }

}  // namespace

MailStatusIcon::MailStatusIcon(Needs needs) : needs_(std::move(needs)) {
  statusItem_ = platform::StatusBar::system().statusItem(platform::StatusItem::kVariableLength);
  statusItem_->setAutosaveName(StatusItemPositions::liveName("Tarnfold.gmail"));
}

// Defined here because the header only forward-declares StatusItem, and unique_ptr needs the full
// type to delete it.
MailStatusIcon::~MailStatusIcon() = default;

platform::StatusButton* MailStatusIcon::button() const { return statusItem_ ? statusItem_->button() : nullptr; }

void MailStatusIcon::wireButton() {
  auto* button = statusItem_->button();
  if (!button) return;
  std::weak_ptr<bool> alive = needs_.alive;
  button->sendActionOn(platform::eventMask(platform::EventType::leftMouseUp) |
                       platform::eventMask(platform::EventType::rightMouseUp));
  // The callbacks capture a raw this, so the token has to be checked before any member is touched.
  button->setAction([this, alive](const platform::Event&) {
    if (alive.lock()) needs_.clicked();
  });
  appearanceObservation_ = button->observeEffectiveAppearance([this, alive](platform::AppearanceName name) {
    if (alive.lock()) onAppearance(isDarkAppearance(name));
  });
  // Recorded so that an observer call repeating the present appearance causes no redraw.
  lastIconDark_ = isDarkAppearance(button->effectiveAppearance());
}

// The observer is taken off through the button, so that has to come before the item is given up.
// Both members end empty, which makes a second call harmless.
void MailStatusIcon::remove() {
  if (statusItem_) {
    if (auto* button = statusItem_->button(); button && appearanceObservation_) {
      button->removeAppearanceObserver(*appearanceObservation_);
    }
    platform::StatusBar::system().removeStatusItem(*statusItem_);
  }
  appearanceObservation_.reset();
  statusItem_.reset();
}

platform::Icon MailStatusIcon::gmailMark(const std::optional<std::string>& count, bool dark, bool colored) {
  return GmailMark::envelope(count, dark, colored, GmailMark::referenceHeight());
}

platform::Icon MailStatusIcon::gmailSymbolMark(const std::string& symbol, const std::optional<std::string>& count,
                                               bool dark, bool colored) {
  return GmailMark::symbol(symbol, count, dark, colored, GmailMark::referenceHeight());
}

bool MailStatusIcon::isDarkAppearance(platform::AppearanceName name) {
  // A vibrant dark bar counts as dark: the appearance is matched, not compared.
  return platform::Appearance::bestMatch(name, {platform::AppearanceName::aqua, platform::AppearanceName::darkAqua}) ==
         platform::AppearanceName::darkAqua;
}

void MailStatusIcon::onAppearance(bool dark) {
  // An empty lastIconDark_ equals neither true nor false, so without a recorded appearance the
  // first call redraws.
  if (lastIconDark_ == dark) return;
  lastIconDark_ = dark;
  update();
}

void MailStatusIcon::update() {
  auto& center = platform::NotificationCenter::shared();
  // Posted ahead of the button check, so listeners hear of account changes even when no item is on
  // the bar.
  center.post("QuorvelMailAccountsChanged");
  if (!statusItem_ || !statusItem_->button()) return;
  auto* button = statusItem_->button();
  auto& settings = AppSettings::shared();

  const std::int64_t total = needs_.totalUnread();
  const auto testCount = needs_.testUnreadCount();
  // A negative test count becomes 0, which shows the icon without mail. A test count does not
  // stand in for being signed in.
  const std::int64_t count = testCount ? std::max(*testCount, 0) : total;
  const bool showsMail = needs_.signedIn() && count > 0;
  // Without mail to show, the mark stays uncoloured and has no badge. Hiding the counter drops
  // only the number; the colour still tells that there is mail.
  bool colored = false;
  std::optional<std::string> text;
  if (showsMail) {
    colored = !settings.flag("settings.monochromeIcon", false);
    if (!settings.flag("settings.hideCounter", false)) text = countText(count);
  }
  const bool dark = isDarkAppearance(button->effectiveAppearance());
  const std::string glyph = settings.featureIcon("gmail");

  button->setTitle("");
  const platform::Icon image =
      glyph == kDefaultGlyph ? gmailMark(text, dark, colored) : gmailSymbolMark(glyph, text, dark, colored);
  // Read before setLength(), since the layout notice below depends on the old value. Rounding up
  // leaves room for the whole image: a width of 21.3 gives a length of 22.
  const double oldLength = statusItem_->length();
  const double newLength = std::ceil(image.size().width);
  statusItem_->setLength(newLength);
  button->setImage(image);

  std::string tip = showsMail ? std::to_string(total) + " unread" : "Mail";
  if (auto summary = needs_.outboxSummary()) tip += " \u00B7 " + *summary;
  button->setToolTip(tip);

  MailIconPixels pixels{glyph, text, colored, dark};
  // Going from 120 to 130 unread leaves the badge at "99+", so the tooltip changes but no pixel
  // notice goes out. The new pixels are stored before posting, so a listener that asks
  // lastIconPixels() gets what is now drawn.
  if (lastIconPixels_ != pixels) {
    lastIconPixels_ = pixels;
    DodiRerDiag::line("MAIL icon pixels changed - count " + (text ? "Optional(\"" + *text + "\")" : std::string("nil")) +
                      " colored " + (colored ? "true" : "false") + " dark " + (dark ? "true" : "false"));
    center.post(quorvelOwnIconPixelsChanged);
  }
  if (oldLength != newLength) center.post(quorvelOwnIconLayoutChanged);
}

}  // namespace mail
