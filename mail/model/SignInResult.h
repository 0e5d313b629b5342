#pragma once

#include <string>

namespace mail {

// The identity a sign-in established.
struct SignInResult {
  std::string sub;    // the account key: becomes Account::googleSub
  std::string email;  // the mailbox address
};

}  // namespace mail
