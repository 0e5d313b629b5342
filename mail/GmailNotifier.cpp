#include "mail/GmailNotifier.h"

#include "app/AppSettings.h"
#include "mail/Envelope.h"
#include "platform/Defaults.h"
#include "platform/UserNotificationCenter.h"

namespace mail {

namespace {
constexpr const char* kEnabledKey = "gmail.notifications.enabled";

std::string noticeIdentifier(const std::string& accountId, const std::string& messageId) {
  return accountId + "\x01" + messageId;
}
}  // namespace

bool GmailNotifier::enabled() const { return AppSettings::shared().flag(kEnabledKey, true); }

void GmailNotifier::setEnabled(bool on) { AppSettings::shared().store().set(kEnabledKey, platform::Value(on)); }

void GmailNotifier::notify(const Envelope& envelope) {
  if (!enabled()) return;
  platform::NotificationRequest request;
  request.identifier = noticeIdentifier(envelope.accountId, envelope.id);
  request.title = envelope.from;
  request.body = envelope.subject;
  request.userInfo = {{"accountId", platform::Value(envelope.accountId)}, {"gmailId", platform::Value(envelope.id)}};
  platform::UserNotificationCenter::add(request, [](std::optional<platform::NotificationError>) {});
}

void GmailNotifier::withdraw(const std::string&, const std::string&) {}

}  // namespace mail
