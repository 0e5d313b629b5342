#pragma once

#include "platform/Geometry.h"

namespace platform {

enum class RectEdge;

// Where a popover's window goes, as the system places it: on the preferred edge of the anchor
// when the window fits between the anchor and that edge of the screen's visible frame, else on
// the opposite edge when it fits there, else on the side with more room; then kept inside the
// visible frame, slid along the edge (`margin` from its ends) and, where it still overhangs,
// across it. Rectangles are in AppKit screen space (y up).
namespace PopoverPlacementMath {

struct Placement {
  RectEdge edge;
  Rect frame;  // the whole window, arrow included
};

// `size` is the window's size with the arrow, laid out for a vertical edge (minY/maxY) or a
// horizontal one (minX/maxX); the other axis's size is the same either way.
Placement place(const Rect& anchor, Size size, RectEdge preferred, const Rect& visibleFrame, double margin);

}  // namespace PopoverPlacementMath
}  // namespace platform
