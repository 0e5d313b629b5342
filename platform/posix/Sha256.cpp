/*
 * Hashes a byte view in one call, and can spell the digest as 64 lowercase hex digits.
 */
#include "platform/posix/Sha256.h"

#include <openssl/sha.h>

namespace posix {

Sha256Digest sha256(std::string_view bytes) {
  Sha256Digest digest{};
  SHA256(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), digest.data());
  return digest;
}

std::string sha256Hex(std::string_view bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (const std::uint8_t byte : sha256(bytes)) {
    // High half first: 0x3f gives "3f", and 0x0a keeps its zero.
    out.push_back(kHex[byte >> 4]);
    out.push_back(kHex[byte & 15]);
  }
  return out;
}

}  // namespace posix
