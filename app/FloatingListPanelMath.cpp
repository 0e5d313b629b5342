/*
 * Computes where a floating list panel goes and how many rows it can show, from plain values and
 * without touching a window. The y axis points up, so moving below something means subtracting.
 */
#include "app/FloatingListPanelMath.h"

#include <algorithm>
#include <cmath>

namespace FloatingListPanelMath {

platform::Point unclampedOrigin(const std::optional<platform::Rect>& anchor, const platform::Rect& pointerVisible,
                                platform::Size size, double topDrop) {
  // With an anchor centred at x 712, its lower edge at y 876 and a 360 by 400 panel, the origin is
  // (532, 472).
  if (anchor) return platform::Point{anchor->midX() - size.width / 2, anchor->minY() - size.height - kAnchorGap};
  return platform::Point{pointerVisible.midX() - size.width / 2,
                         pointerVisible.maxY() - size.height - topDrop};
}

platform::Point clampedOrigin(platform::Point origin, platform::Size size, const platform::Rect& visible) {
  // For a visible width of 0 to 1440 and a 360 wide panel, x 1200 becomes 1072, leaving 8 at the
  // right.
  const double x = std::min(std::max(origin.x, visible.minX() + kScreenMargin), visible.maxX() - size.width - kScreenMargin);
  const double y = std::min(std::max(origin.y, visible.minY() + kScreenMargin), visible.maxY() - size.height - kScreenMargin);
  return platform::Point{x, y};
}

std::optional<platform::Screen> screenForPointer(const std::vector<platform::Screen>& screens,
                                                 const std::optional<platform::Screen>& main, platform::Point pointer) {
  for (const auto& screen : screens) {
    // Tests the full frame, so a pointer over the menu bar still finds its screen.
    if (screen.frame.contains(pointer)) return screen;
  }
  if (main) return main;
  if (!screens.empty()) return screens.front();
  return std::nullopt;
}

int rowsFitting(double budget, const std::vector<double>& rowBottoms, double rowHeight, int cap) {
  if (rowBottoms.empty()) return 1;
  // A first bottom of zero means the rows are not laid out yet, so the height is divided instead:
  // 130 / 44 gives 2. The bound of 1e6 keeps the cast within int.
  if (rowBottoms.front() <= 0) {
    const double whole = std::floor(budget / rowHeight);
    return whole >= 1 ? static_cast<int>(std::min(whole, 1e6)) : 1;
  }
  int best = 1;
  const int limit = std::min(static_cast<int>(rowBottoms.size()), cap);
  for (int i = 1; i <= limit; ++i) {
    // Bottoms of 40, 80 and 120 with a budget of 100 give 2.
    if (rowBottoms[static_cast<std::size_t>(i - 1)] <= budget) best = i;
  }
  return best;
}

}  // namespace FloatingListPanelMath
