#pragma once

#include "platform/Geometry.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// One display as the program sees it. The frame is in AppKit space (bottom-left, y up).
struct Screen {
  std::optional<std::uint32_t> number;  // NSScreenNumber; some screens lack it
  Rect frame;
  Rect visibleFrame;
  double backingScaleFactor = 2;
  std::string uuid;
  std::string name;
};

namespace Screens {
// In system order: the primary display first.
std::vector<Screen> all();
// The display that holds the origin of global space.
std::uint32_t mainDisplayID();
}  // namespace Screens

}  // namespace platform
