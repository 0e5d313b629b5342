#pragma once

#include "mail/model/MailProviderKind.h"

#include <optional>
#include <string>
#include <string_view>

namespace mail {

// The links that open an account's web mail: its inbox, one message, one label. Pure.
namespace MailWebLinks {
// Every byte outside the characters a URL query may hold as they are (letters, digits and
// "-._~!$&'()*+,;=:@/?") written as "%" and two upper-case hex digits; so "<", ">", "#", "%"
// and spaces are escaped and the text cannot leave the fragment it is put in.
std::string percentEncodeQuery(std::string_view text);
// Empty for the generic IMAP kind, which has no web mail.
std::string inbox(MailProviderKind kind);
// Gmail's search for the Message-ID header; every other kind, or no header, gives the inbox.
std::string message(const std::optional<std::string>& messageID, MailProviderKind kind);
// Gmail's label page; every other kind gives the inbox.
std::string label(const std::string& name, MailProviderKind kind);
// Whether the text parses as an absolute URL with a scheme.
bool isValidURL(const std::string& text);
}  // namespace MailWebLinks

}  // namespace mail
