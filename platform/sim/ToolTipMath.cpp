/*
 * Tries the box below the pointer, flips it above when it would cross the lower margin, then
 * clamps it to the display.
 */
#include "platform/sim/ToolTipMath.h"

#include <algorithm>

namespace sim {

platform::Rect ToolTipMath::place(platform::Point pointer, platform::Size size, const platform::Rect& display) {
  double x = pointer.x;
  double y = pointer.y + kBelowPointer;
  if (y + size.height > display.maxY() - kEdgeMargin) y = pointer.y - kEdgeMargin - size.height;
  x = std::min(x, display.maxX() - kEdgeMargin - size.width);
  // Applied after the right-hand limit, so a tip too wide for the display keeps its start visible
  // and overruns on the right.
  x = std::max(x, display.minX() + kEdgeMargin);
  y = std::max(y, display.minY() + kEdgeMargin);
  return platform::Rect::make(x, y, size.width, size.height);
}

}  // namespace sim
