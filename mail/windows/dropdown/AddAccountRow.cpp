#include "mail/windows/dropdown/AddAccountRow.h"

#include <algorithm>

namespace mail {

std::vector<AddAccountRow> AddAccountRow::rows(const std::vector<MailProviderKind>& configured) {
  const bool oauth = std::ranges::find(configured, MailProviderKind::gmail) != configured.end();
  std::vector<AddAccountRow> rows;
  bool gmailEmitted = false;
  for (MailProviderKind kind : configured) {
    if (kind == MailProviderKind::gmail || kind == MailProviderKind::gmailIMAP) {
      if (!gmailEmitted) rows.push_back(gmail(oauth));
      gmailEmitted = true;
      continue;
    }
    rows.push_back(provider(kind));
  }
  return rows;
}

}  // namespace mail
