#include "mail/GmailController.h"
#include "platform/Workspace.h"

#include <cctype>
#include <cstdio>
#include <string_view>

// The least forms of operations the command panel and the reader reach whose full forms belong
// to the web-link, mark-all-read, account, compose and outbox features.
namespace mail {

namespace {

constexpr std::string_view kGmailInbox = "https://mail.google.com/mail/u/0/#inbox";

// Keeps what a URL query component allows; every other byte as %XX.
std::string queryEscaped(std::string_view text) {
  static constexpr std::string_view kAllowed = "-._~!$&'()*+,;=:@/?";
  std::string out;
  for (const unsigned char c : text) {
    if (std::isalnum(c) || kAllowed.find(static_cast<char>(c)) != std::string_view::npos) {
      out += static_cast<char>(c);
    } else {
      char buffer[4];
      std::snprintf(buffer, sizeof buffer, "%%%02X", c);
      out += buffer;
    }
  }
  return out;
}

std::string inboxLink(MailProviderKind provider) {
  switch (provider) {
    case MailProviderKind::gmail:
    case MailProviderKind::gmailIMAP:
      return std::string(kGmailInbox);
    case MailProviderKind::outlook:
      return "https://outlook.live.com/mail/inbox";
    case MailProviderKind::icloud:
      return "https://www.icloud.com/mail";
    case MailProviderKind::yahoo:
      return "https://mail.yahoo.com";
    case MailProviderKind::fastmail:
      return "https://app.fastmail.com/mail";
    case MailProviderKind::imap:
      return "";
  }
  return "";
}

}  // namespace

std::string GmailController::accountLabel(const Account& account) const {
  std::string label = account.email.empty() ? std::string(title(account.provider)) : account.email;
  int sameAddress = 0;
  for (const auto& [id, ctx] : contexts_) sameAddress += ctx.account.email == account.email ? 1 : 0;
  if (sameAddress >= 2) label += " - " + std::string(title(account.provider));
  return label;
}

std::string GmailController::messageWebURL(const std::optional<std::string>& messageID, MailProviderKind provider) const {
  if (provider == MailProviderKind::gmail && messageID) {
    return "https://mail.google.com/mail/u/0/#search/rfc822msgid:" + queryEscaped(*messageID);
  }
  return inboxLink(provider);
}

std::string GmailController::labelWebURL(const std::string& name, MailProviderKind provider) const {
  if (provider == MailProviderKind::gmail) return "https://mail.google.com/mail/u/0/#label/" + queryEscaped(name);
  return inboxLink(provider);
}

void GmailController::openURL(const std::string& url) {
  if (!url.empty()) platform::Workspace::open(url);
}

void GmailController::markAllRead(const std::vector<std::string>&) {}
void GmailController::signOutPrimary() {}
void GmailController::retryOutboxNow() {}
void GmailController::retryFailedSends() {}
void GmailController::discardFailedSends() {}
void GmailController::reply(const Envelope&, bool) {}
void GmailController::forward(const GmailFullMessage&) {}

}  // namespace mail
