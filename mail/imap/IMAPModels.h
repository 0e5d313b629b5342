#pragma once

#include "mail/model/MailProviderKind.h"

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace mail {

// The transport of an IMAP or SMTP connection; every one verifies the server's certificate.
enum class MailTransportSecurity { tls, startTLS, plain };
enum class IMAPUsernameStyle { fullEmail, localPart };
// The mailboxes the IMAP provider finds by purpose.
enum class MailFolderRole { sent, trash, junk, archive, drafts };

std::string_view rawValue(MailTransportSecurity security);
std::string_view rawValue(IMAPUsernameStyle style);
std::string_view rawValue(MailFolderRole role);

// Where an IMAP/SMTP account's servers are. Built in per provider kind, never stored.
struct MailServerSettings {
  std::string imapHost;
  std::int64_t imapPort = 993;
  MailTransportSecurity imapSecurity = MailTransportSecurity::tls;
  std::string smtpHost;
  std::int64_t smtpPort = 465;
  MailTransportSecurity smtpSecurity = MailTransportSecurity::tls;
  IMAPUsernameStyle usernameStyle = IMAPUsernameStyle::fullEmail;

  friend bool operator==(const MailServerSettings&, const MailServerSettings&) = default;

  // fullEmail: the address as given; localPart: the text before the first "@".
  std::string imapUsername(const std::string& email) const;

  // The JSON object of the seven fields; decoding needs every key, integer ports and exact
  // raw values.
  std::string toJson() const;
  [[nodiscard]] static std::expected<MailServerSettings, std::string> fromJson(std::string_view json);
};

// The built-in servers and help pages of each provider kind.
namespace ServerPreset {
std::optional<MailServerSettings> settings(MailProviderKind kind);
std::optional<std::string> appPasswordURL(MailProviderKind kind, const std::string& accountEmail);
std::optional<std::string> twoStepVerificationURL(MailProviderKind kind, const std::string& accountEmail);
// Tests and the console: a whole preset in place of the built-in one; none restores it.
void setForTesting(MailProviderKind kind, std::optional<MailServerSettings> settings);
}  // namespace ServerPreset

// Texts of IMAP message summaries, as the envelopes and full messages show them.
namespace IMAPMap {
// The first mailbox's display name, else its address, else the trimmed text.
std::string displayName(std::string_view fromHeader);
// The trimmed, non-empty entries joined with ", "; none when nothing is left.
std::optional<std::string> addressLine(const std::vector<std::string>& entries);
// The bare type in lower case; "application/octet-stream" when empty.
std::string cleanMimeType(std::string_view contentType);
}  // namespace IMAPMap

// Header fields read straight out of raw message bytes.
namespace IMAPSend {
using Header = std::pair<std::string, std::string>;
// The text before the first CRLF CRLF, else LF LF, else all of it (invalid UTF-8 replaced).
std::string headerBlock(std::string_view data);
std::vector<Header> unfoldedHeaders(std::string_view block);
std::vector<std::string> headerValues(std::string_view name, std::string_view data);
// To then Cc addresses, each once ignoring letter case, first spelling kept.
std::vector<std::string> recipientAddresses(std::string_view rawMessage);
std::optional<std::string> replyTo(std::string_view rawMessage);
}  // namespace IMAPSend

}  // namespace mail
