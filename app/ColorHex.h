#pragma once

#include <optional>
#include <string>
#include <string_view>

// Colours written as six hexadecimal digits, as the settings keep them ("#FF3B30").
struct RGBComponents {
  double r = 0;
  double g = 0;
  double b = 0;
  friend bool operator==(const RGBComponents&, const RGBComponents&) = default;
};

// Red, green and blue in 0...1 from "#RRGGBB" or "RRGGBB" (white space and line breaks
// around it are ignored); none for any other shape: no three-digit form, no alpha, no "0x".
std::optional<RGBComponents> rgbFromHex(std::string_view text);

// "#RRGGBB" in upper case, each component clamped to 0...1 and rounded half away from zero;
// none when a component is not a number.
std::optional<std::string> hexFromRGB(const RGBComponents& color);
