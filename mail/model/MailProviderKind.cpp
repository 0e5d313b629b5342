#include "mail/model/MailProviderKind.h"

namespace mail {

std::string_view rawValue(MailProviderKind kind) {
  switch (kind) {
    case MailProviderKind::gmail: return "gmail";
    case MailProviderKind::gmailIMAP: return "gmailimap";
    case MailProviderKind::outlook: return "outlook";
    case MailProviderKind::icloud: return "icloud";
    case MailProviderKind::yahoo: return "yahoo";
    case MailProviderKind::fastmail: return "fastmail";
    case MailProviderKind::imap: return "imap";
  }
  return "gmail";
}

std::optional<MailProviderKind> mailProviderKind(std::string_view raw) {
  for (MailProviderKind kind : kAllMailProviderKinds) {
    if (rawValue(kind) == raw) return kind;
  }
  return std::nullopt;
}

std::string_view title(MailProviderKind kind) {
  switch (kind) {
    case MailProviderKind::gmail: return "Gmail";
    case MailProviderKind::gmailIMAP: return "Gmail (App Password)";
    case MailProviderKind::outlook: return "Outlook";
    case MailProviderKind::icloud: return "iCloud";
    case MailProviderKind::yahoo: return "Yahoo";
    case MailProviderKind::fastmail: return "Fastmail";
    case MailProviderKind::imap: return "IMAP";
  }
  return "Gmail";
}

}  // namespace mail
