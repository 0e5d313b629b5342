/*
 * Turns a sign-in error into an `auth` MailError whose text names the kind; only the server and
 * listener kinds add their own detail.
 */
#include "mail/auth/OAuthMailError.h"

namespace mail {

MailError signInRedirectError(const OAuthError& error) {
  const auto text = [&]() -> std::string {
    switch (error.kind) {
      case OAuthError::Kind::server: return "server " + error.text;
      case OAuthError::Kind::listener: return "listener " + error.text;
      case OAuthError::Kind::stateMismatch: return "stateMismatch";
      case OAuthError::Kind::noCode: return "noCode";
      case OAuthError::Kind::timeout: return "timeout";
    }
    // Reached only if `kind` holds a value outside the enum.
    return "unknown";
  };
  return MailError::auth("sign-in redirect: " + text());
}

}  // namespace mail
