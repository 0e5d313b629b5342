#pragma once

#include "mail/model/MailProviderKind.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mail {

// One configured mail account, as stored in accounts.json.
struct Account {
  std::string googleSub;  // the account key within its kind, whatever the kind
  std::string email;
  MailProviderKind provider = MailProviderKind::gmail;
  bool needsReauth = false;

  // The kind's raw value, ":" and the key; how every other component names the account.
  std::string id() const { return std::string(rawValue(provider)) + ":" + googleSub; }

  friend bool operator==(const Account& a, const Account& b);

  // The file form: one compact JSON array of objects.
  static std::string encodeList(const std::vector<Account>& accounts);
  // Nothing when the text is not such an array, or any element fails to decode (an unknown
  // provider value included): the whole list is unreadable then.
  static std::optional<std::vector<Account>> decodeList(std::string_view json);
};

}  // namespace mail

template <>
struct std::hash<mail::Account> {
  std::size_t operator()(const mail::Account& account) const;
};
