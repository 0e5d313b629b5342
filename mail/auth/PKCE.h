#pragma once

#include <string>

namespace mail {

// Proof keys for the authorization-code flow (RFC 7636, method S256).
namespace PKCE {

struct Pair {
  std::string verifier;   // 86 base64url characters from 64 secure random bytes
  std::string challenge;  // base64url of the verifier's SHA-256: 43 characters
};

Pair generate();
// The S256 challenge of a verifier.
std::string challengeFor(const std::string& verifier);

}  // namespace PKCE
}  // namespace mail
