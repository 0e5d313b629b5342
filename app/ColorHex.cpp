#include "app/ColorHex.h"

#include "app/TextTrim.h"
#include "app/UnsignedNumberText.h"

#include <cstdint>
#include <string>

std::optional<RGBComponents> rgbFromHex(std::string_view text) {
  std::string trimmed = TextTrim::whitespaceAndNewlines(text);
  std::string_view digits = trimmed;
  if (digits.starts_with('#')) digits.remove_prefix(1);
  if (digits.size() != 6) return std::nullopt;
  const auto value = UnsignedNumberText::parse(digits, 16);
  if (!value) return std::nullopt;
  return RGBComponents{static_cast<double>((*value >> 16) & 0xFF) / 255.0,
                       static_cast<double>((*value >> 8) & 0xFF) / 255.0, static_cast<double>(*value & 0xFF) / 255.0};
}
