#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace mail {

// A token endpoint's answer, as both OAuth providers read it.
struct OAuthTokenResponse {
  std::string accessToken;
  std::int64_t expiresIn = 0;
  std::optional<std::string> refreshToken;
  std::optional<std::string> scope;
  std::optional<std::string> idToken;

  // Strict: an object with a string "access_token" and an integer "expires_in"; the three optional
  // strings absent or null. The failure text says what was wrong.
  [[nodiscard]] static std::expected<OAuthTokenResponse, std::string> decode(std::string_view body);
};

}  // namespace mail
