#pragma once

#include "mail/model/Account.h"
#include "mail/model/MailProviderKind.h"

#include <string>
#include <vector>

namespace mail {

// One row of the settings window's account list.
struct SettingsAccountRow {
  std::string id;
  std::string email;
  MailProviderKind provider = MailProviderKind::gmail;
  bool needsReauth = false;

  // "address - Title", or the title alone when the address is empty.
  std::string label() const;

  static std::vector<SettingsAccountRow> rows(const std::vector<Account>& accounts);

  friend bool operator==(const SettingsAccountRow& a, const SettingsAccountRow& b);
};

}  // namespace mail
