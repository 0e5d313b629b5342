/*
 * Measures where the bar ends and whether its items reach far enough left to call it full.
 */
#include "menu-bar/pile/ApplePileLogic.h"

#include <algorithm>

namespace {
constexpr double kLeastBarHeight = 24;
constexpr double kLooksFullBelowX = 300;
constexpr double kOnBarTop = 5;
}  // namespace

namespace ApplePileLogic {

double barBottomY(const platform::Screen& screen, std::optional<double> measuredBarHeight) {
  const double inset = screen.frame.maxY() - screen.visibleFrame.maxY();
  // A measured height is taken as it is, even below 24.
  const double height =
      measuredBarHeight ? *measuredBarHeight : std::max({kLeastBarHeight, inset, screen.safeAreaTopInset});
  return screen.frame.maxY() - height;
}

bool looksFull(const std::vector<DodiRerBarItem>& census) {
  std::optional<double> leftmost;
  for (const auto& item : census) {
    // The negated tests also skip NaN values. With no item left the answer is false.
    if (!(item.frame.width() >= 1) || !(item.frame.minY() < kOnBarTop)) continue;
    leftmost = std::min(leftmost.value_or(item.frame.minX()), item.frame.minX());
  }
  return leftmost && *leftmost < kLooksFullBelowX;
}

}  // namespace ApplePileLogic
