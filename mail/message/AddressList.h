#pragma once

#include "mail/message/AddressRefusal.h"
#include "mail/model/EmailAddress.h"

#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace mail {

// The one parser and formatter of address-list text (what the To and Cc fields and the
// address headers hold).
namespace AddressList {

// The characters that make a display name need double quotes.
inline constexpr std::string_view kSpecials = "()<>@,;:\\\".[]";

// Lenient: names split by an unquoted comma ("Smith, John <j@x.org>") are put back together;
// backslashes in quoted names are not unescaped and addresses are not validated.
std::vector<EmailAddress> parse(std::string_view text);
std::string format(const std::vector<EmailAddress>& addresses);
// The shape of an address without surrounding white space: at least 3 characters, no space,
// one "@" after a local part, and a domain with an inner "." and no "..". Nothing more: no
// character classes and no length limits, since servers accept more than the standards say.
bool isValidAddress(std::string_view address);
// The check run before sending: the shape, and short enough to be written on a header line.
[[nodiscard]] std::expected<void, AddressRefusal> checkAddress(std::string_view address);

// A display name with a special character, quoted with backslashes and quotes escaped.
bool needsQuoting(std::string_view name);
std::string quoted(std::string_view name);

}  // namespace AddressList
}  // namespace mail
