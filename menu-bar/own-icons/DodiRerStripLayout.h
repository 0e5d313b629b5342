#pragma once

#include "platform/Geometry.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

// Where the glyphs of a strip item go and which part of the item answers for each: pure
// geometry in the item's own points, x to the right from its left edge.
namespace DodiRerStripLayout {

struct Slot {
  std::string id;
  double width = 0;
  friend bool operator==(const Slot&, const Slot&) = default;
};

struct Placement {
  std::string id;
  platform::Rect draw;  // where the glyph is drawn
  platform::Rect hit;   // what answers clicks and tool tips
  friend bool operator==(const Placement&, const Placement&) = default;
};

// The widths, a gap between neighbours and an edge on both ends (gap and edge at least 0);
// 0 without slots.
double totalWidth(const std::vector<Slot>& slots, double gap, double edge);

// One placement per slot, in slot order. The hit rectangles split the whole width at the
// middles between neighbouring glyphs, so a click in a gap still reaches a slot.
std::vector<Placement> placements(const std::vector<Slot>& slots, double gap, double edge, double height);

// The index of the first placement whose hit rectangle holds x (left edge in, right edge out).
std::optional<std::size_t> hitIndex(const std::vector<Placement>& placements, double x);

}  // namespace DodiRerStripLayout
