#include "app/ColorHex.h"

#include "app/TextTrim.h"

#include <cstdint>
#include <string>

namespace {

std::optional<std::uint32_t> hexDigit(char c) {
  if (c >= '0' && c <= '9') return static_cast<std::uint32_t>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<std::uint32_t>(c - 'a' + 10);
  if (c >= 'A' && c <= 'F') return static_cast<std::uint32_t>(c - 'A' + 10);
  return std::nullopt;
}

// An unsigned number in base 16 by the usual integer rules: an optional "+", or a "-" that
// only a value of zero survives.
std::optional<std::uint32_t> parseUnsignedHex(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (const char c : text) {
    const auto digit = hexDigit(c);
    if (!digit) return std::nullopt;
    value = value * 16 + *digit;
    if (value > UINT32_MAX) return std::nullopt;
  }
  if (negative && value != 0) return std::nullopt;
  return static_cast<std::uint32_t>(value);
}

}  // namespace

std::optional<RGBComponents> rgbFromHex(std::string_view text) {
  std::string trimmed = TextTrim::whitespaceAndNewlines(text);
  std::string_view digits = trimmed;
  if (digits.starts_with('#')) digits.remove_prefix(1);
  if (digits.size() != 6) return std::nullopt;
  const auto value = parseUnsignedHex(digits);
  if (!value) return std::nullopt;
  return RGBComponents{static_cast<double>((*value >> 16) & 0xFF) / 255.0,
                       static_cast<double>((*value >> 8) & 0xFF) / 255.0, static_cast<double>(*value & 0xFF) / 255.0};
}
