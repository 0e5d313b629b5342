#pragma once

#include "platform/Geometry.h"

#include <string>

// The packed cover's geometry: where each icon of the bar is drawn when the icons are packed
// closer together.
namespace DodiRerTightPlan {

// Where one icon is copied from (its rectangle on the real bar) and drawn to on the cover,
// both in global points.
struct Placement {
  std::string id;
  platform::Rect source;
  platform::Rect dest;
  friend bool operator==(const Placement&, const Placement&) = default;
};

}  // namespace DodiRerTightPlan
