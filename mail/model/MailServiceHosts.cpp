#include "mail/model/MailServiceHosts.h"

namespace mail {

std::optional<MailServiceHosts::ServiceHosts> MailServiceHosts::hosts(MailProviderKind kind) {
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

MailServiceHosts::GoogleOrigins MailServiceHosts::google() {
  return GoogleOrigins{"https://accounts.google.com", "https://oauth2.googleapis.com", "https://gmail.googleapis.com"};
}

MailServiceHosts::MicrosoftRoots MailServiceHosts::microsoft() {
  return MicrosoftRoots{"https://login.microsoftonline.com", "https://graph.microsoft.com"};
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
