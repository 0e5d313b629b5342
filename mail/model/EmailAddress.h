#pragma once

#include "app/UnicodeText.h"

#include <optional>
#include <string>

namespace mail {

// One mailbox of an address list.
struct EmailAddress {
  std::optional<std::string> displayName;  // absent differs from empty
  std::string address;                     // bare, without angle brackets

  friend bool operator==(const EmailAddress& a, const EmailAddress& b) {
    if (a.displayName.has_value() != b.displayName.has_value()) return false;
    if (a.displayName && !UnicodeText::canonicallyEqual(*a.displayName, *b.displayName)) return false;
    return UnicodeText::canonicallyEqual(a.address, b.address);
  }
};

}  // namespace mail
