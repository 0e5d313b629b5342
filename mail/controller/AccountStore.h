#pragma once

#include "mail/model/Account.h"

#include <string>
#include <vector>

namespace mail {

// The configured mail accounts and their file, <data folder>/accounts.json. Main thread only.
// Every change rewrites the whole file atomically (0600) before it returns; a failed write
// keeps the change in memory. The store posts no notification.
class AccountStore {
 public:
  // Loads the file once. A missing file gives no accounts; so does one that cannot be read or
  // decoded, and that file is moved aside by the shared rule (accounts.json.unreadable, then
  // .unreadable.2, …) before the first save would replace it.
  AccountStore();

  const std::vector<Account>& accounts() const { return accounts_; }

  // Replaces the account with the same id where it stands, or appends it.
  void upsert(const Account& account);
  // Removes every account with this id; saves even when none matched.
  void remove(const std::string& id);

  static std::string fileURL();

 private:
  void save();
  // True when the unreadable file is out of the way (or gone).
  bool setUnreadableFileAside();

  std::vector<Account> accounts_;
  bool unreadableFileOnDisk_ = false;
};

}  // namespace mail
