#pragma once

#include "platform/Appearance.h"

// The system colours the settings tiles and squares are painted in, each the platform's named
// colour, so a tile painted "system green" matches every other system green in both appearances.
namespace SystemPalette {

inline platform::DynamicColor blue() { return platform::NamedColor::systemBlue; }
inline platform::DynamicColor green() { return platform::NamedColor::systemGreen; }
inline platform::DynamicColor orange() { return platform::NamedColor::systemOrange; }
inline platform::DynamicColor indigo() { return platform::NamedColor::systemIndigo; }
inline platform::DynamicColor purple() { return platform::NamedColor::systemPurple; }
inline platform::DynamicColor pink() { return platform::NamedColor::systemPink; }
inline platform::DynamicColor teal() { return platform::NamedColor::systemTeal; }
inline platform::DynamicColor cyan() { return platform::NamedColor::systemCyan; }
inline platform::DynamicColor brown() { return platform::NamedColor::systemBrown; }

}  // namespace SystemPalette
