/*
 * Converts between UTF-8 bytes and Unicode scalars, putting U+FFFD where either side is malformed.
 * Repair is a round trip: decode to scalars, then encode again. The validity check walks the bytes
 * the same way as the decoder but builds no output.
 */
#include "usage/Utf8Text.h"

#include <climits>
#include <cstdint>
#include <unicode/utf8.h>

namespace usage {

std::u32string Utf8Text::scalars(std::string_view bytes) {
  std::u32string out;
  // Each scalar uses up at least one byte, so this is enough room.
  out.reserve(bytes.size());
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
  // The ICU macros count in int32_t; longer input is walked in slices at sequence borders.
  std::size_t base = 0;
  while (base < bytes.size()) {
    const std::size_t remaining = bytes.size() - base;
    const auto length = static_cast<std::int32_t>(remaining > INT32_MAX / 2 ? INT32_MAX / 2 : remaining);
    std::int32_t i = 0;
    // Stop a few bytes short of a slice end so that no sequence is cut, unless it is the end.
    const std::int32_t stop = static_cast<std::size_t>(length) == remaining ? length : length - 4;
    while (i < stop) {
      UChar32 c = 0;
      U8_NEXT(data + base, i, length, c);
      out.push_back(c < 0 ? U'\uFFFD' : static_cast<char32_t>(c));
    }
    // Advance by i, not stop: a four-byte sequence starting at stop - 1 ends at stop + 3, still
    // inside the slice, and the next slice must begin after it.
    base += static_cast<std::size_t>(i);
  }
  return out;
}

std::string Utf8Text::fromScalars(std::u32string_view scalars) {
  std::string out;
  out.reserve(scalars.size());
  for (char32_t c : scalars) {
    // Surrogates and values above U+10FFFF have no UTF-8 form.
    if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) {
      out += "\xEF\xBF\xBD";
      continue;
    }
    std::uint8_t buffer[4];
    std::int32_t length = 0;
    UBool failed = false;
    U8_APPEND(buffer, length, 4, static_cast<UChar32>(c), failed);
    if (failed) {
      out += "\xEF\xBF\xBD";
      continue;
    }
    out.append(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(length));
  }
  return out;
}

bool Utf8Text::isValid(std::string_view bytes) {
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
  std::size_t base = 0;
  while (base < bytes.size()) {
    const std::size_t remaining = bytes.size() - base;
    const auto length = static_cast<std::int32_t>(remaining > INT32_MAX / 2 ? INT32_MAX / 2 : remaining);
    const std::int32_t stop = static_cast<std::size_t>(length) == remaining ? length : length - 4;
    std::int32_t i = 0;
    while (i < stop) {
      UChar32 c = 0;
      U8_NEXT(data + base, i, length, c);
      // Only a decoding error is negative, so a correctly encoded U+FFFD in the input still counts
      // as valid. Empty input is valid too.
      if (c < 0) return false;
    }
    base += static_cast<std::size_t>(i);
  }
  return true;
}

std::string Utf8Text::repaired(std::string_view bytes) { return fromScalars(scalars(bytes)); }

}  // namespace usage
