#include "mail/model/SettingsAccountRow.h"

#include "app/UnicodeText.h"

namespace mail {

std::string SettingsAccountRow::label() const {
  if (email.empty()) return std::string(title(provider));
  return email + " - " + std::string(title(provider));
}

std::vector<SettingsAccountRow> SettingsAccountRow::rows(const std::vector<Account>& accounts) {
  std::vector<SettingsAccountRow> rows;
  rows.reserve(accounts.size());
  for (const Account& account : accounts) rows.push_back({account.id(), account.email, account.provider, account.needsReauth});
  return rows;
}

bool operator==(const SettingsAccountRow& a, const SettingsAccountRow& b) {
  return a.provider == b.provider && a.needsReauth == b.needsReauth && UnicodeText::canonicallyEqual(a.id, b.id) &&
         UnicodeText::canonicallyEqual(a.email, b.email);
}

}  // namespace mail
