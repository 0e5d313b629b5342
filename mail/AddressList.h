#pragma once

#include "mail/AddressRefusal.h"
#include "mail/EmailAddress.h"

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
// The check run before sending, on the address without surrounding white space: one "@", a
// local part, a dotted domain, and both parts within the standard limits in octets.
[[nodiscard]] std::expected<void, AddressRefusal> checkAddress(std::string_view address);
bool isValidAddress(std::string_view address);

// A display name with a special character, quoted with backslashes and quotes escaped.
bool needsQuoting(std::string_view name);
std::string quoted(std::string_view name);

}  // namespace AddressList
}  // namespace mail
