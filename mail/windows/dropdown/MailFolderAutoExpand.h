#pragma once

#include "mail/windows/dropdown/AccountFilterItem.h"

#include <set>
#include <string>
#include <vector>

namespace mail {

namespace MailFolderAutoExpand {

// The accounts whose folders open by themselves: those with unread mail. The combined
// entry (no id) never counts.
std::set<std::string> expandedIDs(const std::vector<AccountFilterItem>& items);

}  // namespace MailFolderAutoExpand
}  // namespace mail
