#include "mail/model/Account.h"

#include "app/UnicodeText.h"
#include "mail/model/MailJson.h"

namespace mail {

bool operator==(const Account& a, const Account& b) {
  return a.provider == b.provider && a.needsReauth == b.needsReauth &&
         UnicodeText::canonicallyEqual(a.googleSub, b.googleSub) && UnicodeText::canonicallyEqual(a.email, b.email);
}

std::string Account::encodeList(const std::vector<Account>& accounts) {
  MailJson::Json list = MailJson::Json::array();
  for (const Account& account : accounts) {
    list.push_back({{"googleSub", account.googleSub},
                    {"email", account.email},
                    {"provider", std::string(rawValue(account.provider))},
                    {"needsReauth", account.needsReauth}});
  }
  // Replace malformed UTF-8 rather than throw: an account name must never stop a save.
  return list.dump(-1, ' ', false, MailJson::Json::error_handler_t::replace);
}

std::optional<std::vector<Account>> Account::decodeList(std::string_view json) {
  auto parsed = MailJson::parse(json);
  if (!parsed || !parsed->is_array()) return std::nullopt;
  std::vector<Account> accounts;
  for (const MailJson::Json& element : *parsed) {
    if (!element.is_object()) return std::nullopt;
    auto sub = MailJson::requiredString(element, "googleSub");
    auto email = MailJson::requiredString(element, "email");
    auto provider = MailJson::optionalString(element, "provider");
    auto needsReauth = MailJson::optionalBool(element, "needsReauth");
    if (!sub || !email || !provider || !needsReauth) return std::nullopt;
    Account account{std::move(*sub), std::move(*email), MailProviderKind::gmail, needsReauth->value_or(false)};
    if (*provider) {
      const auto kind = mailProviderKind(**provider);
      if (!kind) return std::nullopt;
      account.provider = *kind;
    }
    accounts.push_back(std::move(account));
  }
  return accounts;
}

}  // namespace mail

std::size_t std::hash<mail::Account>::operator()(const mail::Account& account) const {
  // Hash the canonical forms so that equal accounts hash alike.
  std::size_t seed = std::hash<std::string>()(UnicodeText::nfc(account.googleSub));
  const auto mix = [&seed](std::size_t value) { seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2); };
  mix(std::hash<std::string>()(UnicodeText::nfc(account.email)));
  mix(static_cast<std::size_t>(account.provider));
  mix(account.needsReauth ? 1 : 0);
  return seed;
}
