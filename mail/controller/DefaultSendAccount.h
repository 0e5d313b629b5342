#pragma once

#include "mail/model/SendAccount.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mail {

namespace DefaultSendAccount {

// The account a new message is sent from: the one whose address is the From address
// (exactly, letter case included), else the preferred one, else the first.
std::optional<std::string> resolve(const std::vector<SendAccount>& accounts, const std::optional<std::string>& preferredId,
                                   std::string_view fromEmail);

}  // namespace DefaultSendAccount
}  // namespace mail
