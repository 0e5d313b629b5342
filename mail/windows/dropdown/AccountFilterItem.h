#pragma once

#include "app/UnicodeText.h"

#include <cstdint>
#include <optional>
#include <string>

namespace mail {

// One entry of the account filter above the message list; the first entry (no id) stands
// for all accounts together.
struct AccountFilterItem {
  std::optional<std::string> id;
  std::string title;  // label, " · ", unread count
  std::string label;
  std::int64_t unread = 0;
  bool folderShown = false;

  friend bool operator==(const AccountFilterItem& a, const AccountFilterItem& b) {
    if (a.id.has_value() != b.id.has_value()) return false;
    if (a.id && !UnicodeText::canonicallyEqual(*a.id, *b.id)) return false;
    return a.unread == b.unread && a.folderShown == b.folderShown && UnicodeText::canonicallyEqual(a.title, b.title) &&
           UnicodeText::canonicallyEqual(a.label, b.label);
  }
};

}  // namespace mail
