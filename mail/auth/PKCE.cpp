/*
 * Makes a random verifier and derives its challenge by hashing the verifier's text, not the random
 * bytes behind it.
 */
#include "mail/auth/PKCE.h"

#include "mail/auth/RandomURLSafe.h"
#include "mail/message/Base64URL.h"
#include "platform/posix/Sha256.h"

namespace mail::PKCE {

std::string challengeFor(const std::string& verifier) {
  const posix::Sha256Digest digest = posix::sha256(verifier);
  return Base64URL::encode(std::vector<std::uint8_t>(digest.begin(), digest.end()));
}

Pair generate() {
  std::string verifier = randomURLSafe(64);
  // Computed before the verifier is moved into the pair, while its text is still there to hash.
  std::string challenge = challengeFor(verifier);
  return {std::move(verifier), std::move(challenge)};
}

}  // namespace mail::PKCE
