#pragma once

#include "platform/Image.h"

#include <string_view>

namespace sim {

// The pictures the simulated system shows for applications and settings extensions that have
// no icon file: a rounded tile with a white glyph, both chosen from the name, so every
// application looks like itself and the same name always gives the same picture.
namespace AppIconArt {

inline constexpr double kIconSide = 32;  // points, drawn at twice that in pixels

// The application's icon from its name ("Pixel Forge"), `side` points square (an alert shows
// the program's at 64).
platform::ImageRef applicationIcon(std::string_view name, double side = kIconSide);
// A settings extension's icon from its bundle's name ("Wi-Fi"): the pane's glyph on its tile.
platform::ImageRef settingsExtensionIcon(std::string_view name);

// The glyph and the tile colour an application's name gets (exposed for tests).
struct Look {
  const char* symbol;
  int hue;  // degrees
};
Look lookFor(std::string_view name);

}  // namespace AppIconArt
}  // namespace sim
