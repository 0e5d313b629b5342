/*
 * Turns bytes into base64 text and back with the crypto library's EVP functions. Both encoders go
 * through one helper, and each direction reserves the largest size first, then trims to what was
 * written.
 */
#include "platform/Base64.h"

#include <openssl/base64.h>

namespace platform {
namespace {

std::string encode(const std::uint8_t* data, std::size_t size) {
  std::size_t length = 0;
  // The length includes the terminating NUL that EVP_EncodeBlock writes: 3 bytes give 5, and the
  // resize below leaves 4.
  if (!EVP_EncodedLength(&length, size)) return {};
  std::string out(length, '\0');
  const std::size_t written = EVP_EncodeBlock(reinterpret_cast<std::uint8_t*>(out.data()), data, size);
  out.resize(written);
  return out;
}

}  // namespace

std::string base64Encode(const std::vector<std::uint8_t>& bytes) { return encode(bytes.data(), bytes.size()); }

std::string base64Encode(std::string_view bytes) {
  return encode(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

std::optional<std::vector<std::uint8_t>> base64Decode(std::string_view text) {
  std::size_t maxLength = 0;
  // Fails when the text's length is not a multiple of four.
  if (!EVP_DecodedLength(&maxLength, text.size())) return std::nullopt;
  std::vector<std::uint8_t> out(maxLength);
  std::size_t written = 0;
  if (!EVP_DecodeBase64(out.data(), &written, out.size(), reinterpret_cast<const std::uint8_t*>(text.data()),
                        text.size())) {
    return std::nullopt;
  }
  out.resize(written);
  return out;
}

}  // namespace platform
