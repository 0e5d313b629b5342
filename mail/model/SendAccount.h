#pragma once

#include "app/UnicodeText.h"

#include <string>

namespace mail {

// An account that can send, offered to the default-sender choice.
struct SendAccount {
  std::string id;  // the account's id
  std::string email;

  friend bool operator==(const SendAccount& a, const SendAccount& b) {
    return UnicodeText::canonicallyEqual(a.id, b.id) && UnicodeText::canonicallyEqual(a.email, b.email);
  }
};

}  // namespace mail
