#include "mail/windows/dropdown/MailFolderAutoExpand.h"

namespace mail::MailFolderAutoExpand {

std::set<std::string> expandedIDs(const std::vector<AccountFilterItem>& items) {
  std::set<std::string> ids;
  for (const AccountFilterItem& item : items) {
    if (item.id && item.unread > 0) ids.insert(*item.id);
  }
  return ids;
}

}  // namespace mail::MailFolderAutoExpand
