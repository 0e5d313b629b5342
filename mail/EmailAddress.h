#pragma once

#include "mail/MailText.h"

#include <optional>
#include <string>

namespace mail {

// One mailbox of an address list.
struct EmailAddress {
  std::optional<std::string> displayName;  // absent differs from empty
  std::string address;                     // bare, without angle brackets

  friend bool operator==(const EmailAddress& a, const EmailAddress& b) {
    if (a.displayName.has_value() != b.displayName.has_value()) return false;
    if (a.displayName && !MailText::equal(*a.displayName, *b.displayName)) return false;
    return MailText::equal(a.address, b.address);
  }
};

}  // namespace mail
