#pragma once

#include "mail/auth/OAuthError.h"

#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace mail {

// What the browser's redirect to the loopback listener carried, read from the raw bytes of
// the one receive, and the sign-in's verdict on it.
struct OAuthRedirect {
  std::optional<std::string> code;
  std::optional<std::string> state;
  std::optional<std::string> error;

  // Any bytes: text that is not UTF-8, has no request line or no target reads as target "/",
  // which carries nothing. The first item of a name wins; names and values are
  // percent-decoded and "+" stays "+". A target that is not a valid URL carries nothing.
  static OAuthRedirect fromRequest(std::string_view bytes);

  // The `error`, then the state, then the code: an empty or missing state never matches,
  // whatever is expected.
  [[nodiscard]] std::expected<std::string, OAuthError> judge(std::string_view expectedState) const;

  friend bool operator==(const OAuthRedirect&, const OAuthRedirect&) = default;
};

}  // namespace mail
