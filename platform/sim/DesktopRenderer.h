#pragma once

#include "platform/Image.h"

namespace sim {

struct Display;

// Software pictures of the simulated screens, at each display's own scale.
namespace DesktopRenderer {
// The whole display: wallpaper, then the bar across the top. Empty when the display has no
// area or is too large to picture.
platform::ImageRef render(const Display& display);
}  // namespace DesktopRenderer

}  // namespace sim
