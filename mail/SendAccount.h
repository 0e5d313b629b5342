#pragma once

#include "mail/MailText.h"

#include <string>

namespace mail {

// An account that can send, offered to the default-sender choice.
struct SendAccount {
  std::string id;  // the account's id
  std::string email;

  friend bool operator==(const SendAccount& a, const SendAccount& b) {
    return MailText::equal(a.id, b.id) && MailText::equal(a.email, b.email);
  }
};

}  // namespace mail
