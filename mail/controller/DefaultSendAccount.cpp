#include "mail/controller/DefaultSendAccount.h"

#include "app/UnicodeText.h"

namespace mail::DefaultSendAccount {

std::optional<std::string> resolve(const std::vector<SendAccount>& accounts, const std::optional<std::string>& preferredId,
                                   std::string_view fromEmail) {
  if (!fromEmail.empty()) {
    for (const SendAccount& account : accounts) {
      if (UnicodeText::canonicallyEqual(account.email, fromEmail)) return account.id;
    }
  }
  if (preferredId) {
    for (const SendAccount& account : accounts) {
      if (UnicodeText::canonicallyEqual(account.id, *preferredId)) return account.id;
    }
  }
  if (accounts.empty()) return std::nullopt;
  return accounts.front().id;
}

}  // namespace mail::DefaultSendAccount
