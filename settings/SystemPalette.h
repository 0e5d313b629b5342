#pragma once

#include "platform/Appearance.h"

// The system colours the platform does not name, each with its light and dark form, and the
// ones it does name, so a tile or square painted "system green" matches every other system
// green in both appearances.
namespace SystemPalette {

inline platform::DynamicColor blue() { return platform::NamedColor::systemBlue; }
inline platform::DynamicColor green() { return platform::NamedColor::systemGreen; }
inline platform::DynamicColor orange() { return platform::NamedColor::systemOrange; }
inline platform::DynamicColor indigo() {
  return platform::DynamicColor::byAppearance(platform::Color::rgb(88, 86, 214), platform::Color::rgb(94, 92, 230));
}
inline platform::DynamicColor purple() {
  return platform::DynamicColor::byAppearance(platform::Color::rgb(175, 82, 222), platform::Color::rgb(191, 90, 242));
}
inline platform::DynamicColor pink() {
  return platform::DynamicColor::byAppearance(platform::Color::rgb(255, 45, 85), platform::Color::rgb(255, 55, 95));
}
inline platform::DynamicColor teal() {
  return platform::DynamicColor::byAppearance(platform::Color::rgb(48, 176, 199), platform::Color::rgb(64, 200, 224));
}
inline platform::DynamicColor cyan() {
  return platform::DynamicColor::byAppearance(platform::Color::rgb(50, 173, 230), platform::Color::rgb(100, 210, 255));
}
inline platform::DynamicColor brown() {
  return platform::DynamicColor::byAppearance(platform::Color::rgb(162, 132, 94), platform::Color::rgb(172, 142, 104));
}

}  // namespace SystemPalette
