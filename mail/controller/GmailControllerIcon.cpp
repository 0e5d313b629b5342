#include "mail/controller/GmailController.h"
#include "mail/controller/accounts/MailAccounts.h"

#include "mail/controller/icon/MailStatusIcon.h"
#include "platform/Icon.h"

#include <algorithm>

namespace mail {

std::unique_ptr<MailStatusIcon> GmailController::makeStatusIcon() {
  return std::make_unique<MailStatusIcon>(MailStatusIcon::Needs{
      .alive = alive_,
      .totalUnread = [this] { return totalUnread(); },
      .signedIn = [this] { return accounts_->state() == State::signedIn; },
      .outboxSummary = [this] { return outboxSummary(); },
      .testUnreadCount = [this] { return testUnreadCount; },
      .clicked = [this] { statusItemClicked(); },
  });
}

platform::StatusItem* GmailController::statusItem() const { return statusIcon_->statusItem(); }

const std::optional<GmailController::IconPixels>& GmailController::lastIconPixels() const {
  return statusIcon_->lastIconPixels();
}

platform::Icon GmailController::gmailMark(const std::optional<std::string>& count, bool dark, bool colored) {
  return MailStatusIcon::gmailMark(count, dark, colored);
}

platform::Icon GmailController::gmailSymbolMark(const std::string& symbol, const std::optional<std::string>& count,
                                                bool dark, bool colored) {
  return MailStatusIcon::gmailSymbolMark(symbol, count, dark, colored);
}

bool GmailController::isDarkAppearance(platform::AppearanceName name) { return MailStatusIcon::isDarkAppearance(name); }

void GmailController::updateIcon() { statusIcon_->update(); }

}  // namespace mail
