#pragma once

#include "mail/MailText.h"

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
    if (a.id && !MailText::equal(*a.id, *b.id)) return false;
    return a.unread == b.unread && a.folderShown == b.folderShown && MailText::equal(a.title, b.title) &&
           MailText::equal(a.label, b.label);
  }
};

}  // namespace mail
