#include "mail/controller/GmailController.h"

#include "app/AppSettings.h"
#include "app/DodiRerDiag.h"
#include "mail/windows/status-icon/GmailMark.h"
#include "platform/Appearance.h"
#include "platform/NotificationCenter.h"
#include "platform/StatusButton.h"
#include "platform/StatusItem.h"

#include <cmath>

namespace mail {

namespace {

constexpr const char* kDefaultGlyph = "mail.default";

// The badge text: the count, capped so the item never grows past three characters.
std::string countText(std::int64_t count) { return count < 100 ? std::to_string(count) : "99+"; }

}  // namespace

platform::Icon GmailController::gmailMark(const std::optional<std::string>& count, bool dark, bool colored) {
  return GmailMark::envelope(count, dark, colored, GmailMark::referenceHeight());
}

platform::Icon GmailController::gmailSymbolMark(const std::string& symbol, const std::optional<std::string>& count,
                                                bool dark, bool colored) {
  return GmailMark::symbol(symbol, count, dark, colored, GmailMark::referenceHeight());
}

bool GmailController::isDarkAppearance(platform::AppearanceName name) {
  // A vibrant dark bar counts as dark: the appearance is matched, not compared.
  return platform::Appearance::bestMatch(name, {platform::AppearanceName::aqua, platform::AppearanceName::darkAqua}) ==
         platform::AppearanceName::darkAqua;
}

std::int64_t GmailController::totalUnread() const {
  std::int64_t total = 0;
  for (const auto& ctx : visibleContexts()) total += std::max<std::int64_t>(ctx.unreadCount, 0);
  return total;
}

std::optional<std::string> GmailController::outboxSummary() const { return outboxSummary(outboxSending(), outboxFailed()); }

std::optional<std::string> GmailController::outboxSummary(int sending, int failed) {
  std::string text;
  if (sending >= 1) text = std::to_string(sending) + " sending";
  if (failed >= 1) text += (text.empty() ? "" : ", ") + std::to_string(failed) + " didn\u2019t send";
  if (text.empty()) return std::nullopt;
  return text;
}

void GmailController::updateIcon() {
  auto& center = platform::NotificationCenter::shared();
  center.post("QuorvelMailAccountsChanged");
  if (!statusItem_ || !statusItem_->button()) return;
  auto* button = statusItem_->button();
  auto& settings = AppSettings::shared();

  const std::int64_t total = totalUnread();
  const std::int64_t count = testUnreadCount ? std::max(*testUnreadCount, 0) : total;
  const bool showsMail = state_ == State::signedIn && count > 0;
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
  const double oldLength = statusItem_->length();
  const double newLength = std::ceil(image.size().width);
  statusItem_->setLength(newLength);
  button->setImage(image);

  std::string tip = showsMail ? std::to_string(total) + " unread" : "Mail";
  if (auto summary = outboxSummary()) tip += " \u00B7 " + *summary;
  button->setToolTip(tip);

  IconPixels pixels{glyph, text, colored, dark};
  if (lastIconPixels_ != pixels) {
    lastIconPixels_ = pixels;
    DodiRerDiag::line("MAIL icon pixels changed - count " + (text ? "Optional(\"" + *text + "\")" : std::string("nil")) +
                      " colored " + (colored ? "true" : "false") + " dark " + (dark ? "true" : "false"));
    center.post(quorvelOwnIconPixelsChanged);
  }
  if (oldLength != newLength) center.post(quorvelOwnIconLayoutChanged);
}

}  // namespace mail
