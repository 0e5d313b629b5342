#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace mail {

// The two values a sign-in reads from an ID token's payload.
struct IDTokenClaims {
  std::string sub;
  std::optional<std::string> email;
  friend bool operator==(const IDTokenClaims&, const IDTokenClaims&) = default;
};

// The claims of a compact JSON Web Token: exactly three non-empty pieces between dots, a
// base64url payload that is a JSON object with a string `sub` and an optional string
// `email`. The signature is not checked: pass only tokens from the token endpoint's HTTPS answer.
std::optional<IDTokenClaims> decodeIDTokenClaims(std::string_view token);

}  // namespace mail
