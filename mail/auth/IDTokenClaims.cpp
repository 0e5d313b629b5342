/*
 * Splits a token at its dots, decodes the middle piece as base64url JSON and copies out `sub` and
 * `email`; a failure at any step gives no claims rather than partial ones.
 */
#include "mail/auth/IDTokenClaims.h"

#include "mail/message/Base64URL.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <vector>

namespace mail {

std::optional<IDTokenClaims> decodeIDTokenClaims(std::string_view token) {
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  while (start <= token.size()) {
    // With no dot left, npos is clamped to the size, so the last piece runs to the end and `start`
    // becomes size + 1, which ends the loop.
    const std::size_t dot = std::min(token.find('.', start), token.size());
    if (dot > start) pieces.push_back(token.substr(start, dot - start));
    start = dot + 1;
  }
  if (pieces.size() != 3) return std::nullopt;
  const auto payload = Base64URL::decode(pieces[1]);
  if (!payload) return std::nullopt;
  const auto json = nlohmann::json::parse(payload->begin(), payload->end(), nullptr, false);
  if (!json.is_object()) return std::nullopt;
  const auto sub = json.find("sub");
  if (sub == json.end() || !sub->is_string()) return std::nullopt;
  IDTokenClaims claims{sub->get<std::string>(), std::nullopt};
  if (const auto email = json.find("email"); email != json.end() && !email->is_null()) {
    if (!email->is_string()) return std::nullopt;
    claims.email = email->get<std::string>();
  }
  return claims;
}

}  // namespace mail
