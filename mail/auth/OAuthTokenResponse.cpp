/*
 * Decodes a token endpoint's JSON body field by field and stops at the first problem, so a caller
 * gets either a filled response or the text of one error.
 */
#include "mail/auth/OAuthTokenResponse.h"

#include "mail/model/MailJson.h"

#include <utility>

namespace mail {

std::expected<OAuthTokenResponse, std::string> OAuthTokenResponse::decode(std::string_view body) {
  auto parsed = MailJson::parse(body);
  if (!parsed) return std::unexpected(std::string(parsed.error()));
  if (!parsed->is_object()) return std::unexpected(std::string("expected an object"));
  OAuthTokenResponse response;
  auto accessToken = MailJson::requiredString(*parsed, "access_token");
  if (!accessToken) return std::unexpected(std::string(accessToken.error()));
  response.accessToken = std::move(*accessToken);
  auto expiresIn = MailJson::optionalInteger(*parsed, "expires_in");
  if (!expiresIn) return std::unexpected(std::string(expiresIn.error()));
  // Two layers are tested: the outer one fails on a bad value, the inner one is empty when there
  // is no value. The lifetime is required, so an empty one becomes an error here.
  if (!*expiresIn) return std::unexpected(std::string("missing key \"expires_in\""));
  response.expiresIn = **expiresIn;
  // Each key is paired with a pointer to the member it fills, so the three optional strings share
  // one check.
  for (const auto& [key, field] : {std::pair{"refresh_token", &response.refreshToken}, std::pair{"scope", &response.scope},
                                   std::pair{"id_token", &response.idToken}}) {
    auto value = MailJson::optionalString(*parsed, key);
    if (!value) return std::unexpected(std::string(value.error()));
    *field = std::move(*value);
  }
  return response;
}

}  // namespace mail
