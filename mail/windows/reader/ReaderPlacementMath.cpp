#include "mail/windows/reader/ReaderPlacementMath.h"

#include <algorithm>

namespace mail::ReaderPlacementMath {

platform::Point origin(platform::Rect dropDown, platform::Rect visible, platform::Size reader) {
  const double w = reader.width;
  const double h = reader.height;
  const double left = dropDown.minX() - visible.minX();
  const double right = visible.maxX() - dropDown.maxX();
  double x = 0;
  if (left >= w + kGap) {
    x = dropDown.minX() - w - kGap;
  } else if (right >= w + kGap) {
    x = dropDown.maxX() + kGap;
  } else if (left >= right) {
    x = std::max(visible.minX() + kGap, dropDown.minX() - w - kGap);
  } else {
    x = std::min(dropDown.maxX() + kGap, visible.maxX() - w - kGap);
  }
  const double lo = visible.minY() + kGap;
  const double hi = visible.maxY() - h - kGap;
  const double y = hi < lo ? lo : std::min(hi, std::max(lo, dropDown.maxY() - h));
  return {x, y};
}

}  // namespace mail::ReaderPlacementMath
