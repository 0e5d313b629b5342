#include "mail/model/MailServiceHosts.h"

#include <map>
#include <mutex>

namespace mail {
namespace {

std::mutex& overridesMutex() {
  static std::mutex mutex;
  return mutex;
}
std::map<MailProviderKind, MailServiceHosts::ServiceHosts>& overrides() {
  static std::map<MailProviderKind, MailServiceHosts::ServiceHosts> map;
  return map;
}

std::optional<MailServiceHosts::GoogleOrigins>& googleOverride() {
  static std::optional<MailServiceHosts::GoogleOrigins> origins;
  return origins;
}

std::optional<MailServiceHosts::MicrosoftRoots>& microsoftOverride() {
  static std::optional<MailServiceHosts::MicrosoftRoots> roots;
  return roots;
}

}  // namespace

std::optional<MailServiceHosts::ServiceHosts> MailServiceHosts::hosts(MailProviderKind kind) {
  {
    std::lock_guard lock(overridesMutex());
    if (const auto found = overrides().find(kind); found != overrides().end()) return found->second;
  }
  switch (kind) {
    case MailProviderKind::gmail:
    case MailProviderKind::gmailIMAP: return ServiceHosts{"imap.gmail.com", "smtp.gmail.com"};
    case MailProviderKind::icloud: return ServiceHosts{"imap.mail.me.com", "smtp.mail.me.com"};
    case MailProviderKind::yahoo: return ServiceHosts{"imap.mail.yahoo.com", "smtp.mail.yahoo.com"};
    case MailProviderKind::fastmail: return ServiceHosts{"imap.fastmail.com", "smtp.fastmail.com"};
    case MailProviderKind::outlook:
    case MailProviderKind::imap: break;
  }
  return std::nullopt;
}

void MailServiceHosts::setForTesting(MailProviderKind kind, std::optional<ServiceHosts> hosts) {
  std::lock_guard lock(overridesMutex());
  if (hosts) overrides()[kind] = std::move(*hosts);
  else overrides().erase(kind);
}

MailServiceHosts::GoogleOrigins MailServiceHosts::google() {
  {
    std::lock_guard lock(overridesMutex());
    if (googleOverride()) return *googleOverride();
  }
  return GoogleOrigins{"https://accounts.google.com", "https://oauth2.googleapis.com", "https://gmail.googleapis.com"};
}

void MailServiceHosts::setForTesting(std::optional<GoogleOrigins> origins) {
  std::lock_guard lock(overridesMutex());
  googleOverride() = std::move(origins);
}

MailServiceHosts::MicrosoftRoots MailServiceHosts::microsoft() {
  {
    std::lock_guard lock(overridesMutex());
    if (microsoftOverride()) return *microsoftOverride();
  }
  return MicrosoftRoots{"https://login.microsoftonline.com", "https://graph.microsoft.com"};
}

void MailServiceHosts::setMicrosoftForTesting(std::optional<MicrosoftRoots> roots) {
  std::lock_guard lock(overridesMutex());
  microsoftOverride() = std::move(roots);
}

std::optional<std::string> MailServiceHosts::webMailOrigin(MailProviderKind kind) {
  switch (kind) {
    case MailProviderKind::gmail:
    case MailProviderKind::gmailIMAP: return "https://mail.google.com";
    case MailProviderKind::outlook: return "https://outlook.live.com";
    case MailProviderKind::icloud: return "https://www.icloud.com";
    case MailProviderKind::yahoo: return "https://mail.yahoo.com";
    case MailProviderKind::fastmail: return "https://app.fastmail.com";
    case MailProviderKind::imap: break;
  }
  return std::nullopt;
}

}  // namespace mail
