#include "app/ColorHex.h"

#include "app/TextTrim.h"
#include "app/UnsignedNumberText.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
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

std::optional<std::string> hexFromRGB(const RGBComponents& color) {
  const double components[] = {color.r, color.g, color.b};
  int bytes[3] = {};
  for (int i = 0; i < 3; ++i) {
    const double c = components[i];
    if (std::isnan(c)) return std::nullopt;
    // std::round goes half away from zero, as the stored colours always have.
    bytes[i] = c <= 0 ? 0 : static_cast<int>(std::round(std::min(c, 1.0) * 255));
  }
  char text[8];
  std::snprintf(text, sizeof text, "#%02X%02X%02X", bytes[0], bytes[1], bytes[2]);
  return std::string(text);
}
