#include "platform/PopoverPlacementMath.h"

#include "platform/Popover.h"

#include <algorithm>

namespace platform::PopoverPlacementMath {
namespace {

RectEdge opposite(RectEdge edge) {
  switch (edge) {
    case RectEdge::minX: return RectEdge::maxX;
    case RectEdge::maxX: return RectEdge::minX;
    case RectEdge::minY: return RectEdge::maxY;
    case RectEdge::maxY: return RectEdge::minY;
  }
  return edge;
}

// The room between the anchor and the visible frame's edge on that side.
double roomOn(RectEdge edge, const Rect& anchor, const Rect& visible) {
  switch (edge) {
    case RectEdge::minY: return anchor.minY() - visible.minY();
    case RectEdge::maxY: return visible.maxY() - anchor.maxY();
    case RectEdge::minX: return anchor.minX() - visible.minX();
    case RectEdge::maxX: return visible.maxX() - anchor.maxX();
  }
  return 0;
}

bool isVertical(RectEdge edge) { return edge == RectEdge::minY || edge == RectEdge::maxY; }

// Both ends between `low` and `high` where the length allows; the left end wins across, and
// the top (the high end of y) wins up and down, so the menu bar is never covered.
double keepWithinLowFirst(double origin, double length, double low, double high) {
  return std::max(low, std::min(origin, high - length));
}
double keepWithinHighFirst(double origin, double length, double low, double high) {
  return std::min(high - length, std::max(origin, low));
}

}  // namespace

Placement place(const Rect& anchor, Size size, RectEdge preferred, const Rect& visible, double margin) {
  const double needed = isVertical(preferred) ? size.height : size.width;
  RectEdge edge = preferred;
  if (roomOn(preferred, anchor, visible) < needed) {
    const RectEdge other = opposite(preferred);
    if (roomOn(other, anchor, visible) >= needed || roomOn(other, anchor, visible) > roomOn(preferred, anchor, visible)) {
      edge = other;
    }
  }
  Point origin;
  switch (edge) {
    case RectEdge::minY: origin = {anchor.midX() - size.width / 2, anchor.minY() - size.height}; break;
    case RectEdge::maxY: origin = {anchor.midX() - size.width / 2, anchor.maxY()}; break;
    case RectEdge::minX: origin = {anchor.minX() - size.width, anchor.midY() - size.height / 2}; break;
    case RectEdge::maxX: origin = {anchor.maxX(), anchor.midY() - size.height / 2}; break;
  }
  if (isVertical(edge)) {
    origin.x = keepWithinLowFirst(origin.x, size.width, visible.minX() + margin, visible.maxX() - margin);
    origin.y = keepWithinHighFirst(origin.y, size.height, visible.minY(), visible.maxY());
  } else {
    origin.y = keepWithinHighFirst(origin.y, size.height, visible.minY() + margin, visible.maxY() - margin);
    origin.x = keepWithinLowFirst(origin.x, size.width, visible.minX(), visible.maxX());
  }
  return Placement{edge, Rect{origin, size}};
}

}  // namespace platform::PopoverPlacementMath
