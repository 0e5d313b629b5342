#pragma once

#include "platform/Geometry.h"

namespace sim {

// Where the system puts a tool tip, in global space (top-left, y down).
namespace ToolTipMath {

// Below the pointer's arrow and starting at its tip.
constexpr double kBelowPointer = 18;
// How close the tip comes to the edges of its display.
constexpr double kEdgeMargin = 4;

// The tip's box for content of `size` with the pointer at `pointer` on a display whose frame is
// `display`: below and right of the pointer; above it where the display ends below, and kept
// inside the display at either side.
platform::Rect place(platform::Point pointer, platform::Size size, const platform::Rect& display);

}  // namespace ToolTipMath
}  // namespace sim
