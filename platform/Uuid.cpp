/*
 * Makes, reads and writes 16-byte identifiers, two hexadecimal digits a byte with the high half
 * first. The reader and the writer must agree on where the hyphens go.
 */
#include "platform/Uuid.h"

#include "platform/posix/RandomBytes.h"

#include <algorithm>

namespace platform {
namespace {

constexpr std::array<std::size_t, 4> kHyphenAt = {8, 13, 18, 23};

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

Uuid Uuid::random() {
  const auto random = posix::randomBytes(16);
  Bytes bytes{};
  std::copy(random.begin(), random.end(), bytes.begin());
  // The low four bits stay random: 0xAB becomes 0x4B.
  bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);  // version 4
  bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant
  return Uuid(bytes);
}

std::optional<Uuid> Uuid::fromString(std::string_view text) {
  if (text.size() != 36) return std::nullopt;
  Bytes bytes{};
  std::size_t nibble = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (std::find(kHyphenAt.begin(), kHyphenAt.end(), i) != kHyphenAt.end()) {
      if (text[i] != '-') return std::nullopt;
      continue;
    }
    const int value = hexDigit(text[i]);
    if (value < 0) return std::nullopt;
    // `nibble` counts digits without hyphens, so the 32 digits left of 36 characters fill the 16
    // bytes exactly; an even one is the high half.
    bytes[nibble / 2] = static_cast<std::uint8_t>(bytes[nibble / 2] | (nibble % 2 == 0 ? value << 4 : value));
    ++nibble;
  }
  return Uuid(bytes);
}

std::string Uuid::uuidString() const {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(36);
  for (std::size_t i = 0; i < bytes_.size(); ++i) {
    // Four bytes are eight digits, so these breaks fall at the text positions in kHyphenAt.
    if (i == 4 || i == 6 || i == 8 || i == 10) out.push_back('-');
    out.push_back(kDigits[bytes_[i] >> 4]);
    out.push_back(kDigits[bytes_[i] & 0x0F]);
  }
  return out;
}

}  // namespace platform
