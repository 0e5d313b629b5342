/*
 * Lays slots of given widths in a row and finds the one at a given x. `placements` takes the full
 * width from `totalWidth`, so its last hit rectangle ends where the row does, and `hitIndex`
 * searches those rectangles.
 */
#include "menu-bar/own-icons/DodiRerStripLayout.h"

#include <algorithm>

namespace DodiRerStripLayout {

double totalWidth(const std::vector<Slot>& slots, double gap, double edge) {
  // Must come first: `size() - 1` is unsigned and would wrap for an empty list.
  if (slots.empty()) return 0;
  double widths = 0;
  for (const Slot& slot : slots) widths += slot.width;
  return widths + static_cast<double>(slots.size() - 1) * std::max(gap, 0.0) + 2 * std::max(edge, 0.0);
}

std::vector<Placement> placements(const std::vector<Slot>& slots, double gap, double edge, double height) {
  if (slots.empty()) return {};
  gap = std::max(gap, 0.0);
  edge = std::max(edge, 0.0);
  height = std::max(height, 0.0);
  const double total = totalWidth(slots, gap, edge);

  std::vector<platform::Rect> draws;
  draws.reserve(slots.size());
  double x = edge;
  for (const Slot& slot : slots) {
    draws.push_back(platform::Rect::make(x, 0, slot.width, height));
    x += slot.width + gap;
  }

  std::vector<Placement> out;
  out.reserve(slots.size());
  for (std::size_t i = 0; i < slots.size(); ++i) {
    const bool first = i == 0;
    const bool last = i + 1 == slots.size();
    // Widths 10 and 20 with gap 4 and no edge draw at 0 to 10 and 14 to 34; the border falls at
    // 12, giving hits 0 to 12 and 12 to 34.
    const double left = first ? 0 : (draws[i - 1].maxX() + draws[i].minX()) / 2;
    const double right = last ? total : (draws[i].maxX() + draws[i + 1].minX()) / 2;
    out.push_back(Placement{slots[i].id, draws[i], platform::Rect::make(left, 0, std::max(right - left, 0.0), height)});
  }
  return out;
}

std::optional<std::size_t> hitIndex(const std::vector<Placement>& placements, double x) {
  for (std::size_t i = 0; i < placements.size(); ++i) {
    const platform::Rect& hit = placements[i].hit;
    if (hit.minX() <= x && x < hit.maxX()) return i;
  }
  return std::nullopt;
}

}  // namespace DodiRerStripLayout
