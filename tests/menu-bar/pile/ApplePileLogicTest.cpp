/*
 * Checks two geometry rules on hand-made values: where the menu bar ends, and whether its icons
 * reach far enough left to call it full. Both tests walk a table of named cases, and neither needs
 * a running desktop.
 */
#include "menu-bar/pile/ApplePileLogic.h"

#include <gtest/gtest.h>

namespace {

using platform::Rect;

TEST(ApplePileLogicTest, TheBarBottomFallsBackTo24PointsOrTheLargerInset) {
  struct Case {
    const char* name;
    std::optional<double> measured;
    double visibleTop;  // visible frame's maxY
    double safeInset;
    double bottom;
  };
  const Case cases[] = {
      {"measured", 33, 900, 0, 867},
      {"nothing measured or reported", std::nullopt, 900, 0, 876},
      {"a menu-bar inset", std::nullopt, 870, 0, 870},
      {"a camera inset", std::nullopt, 900, 37, 863},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::Screen screen;
    screen.frame = Rect::make(0, 0, 1440, 900);
    screen.visibleFrame = Rect::make(0, 0, 1440, c.visibleTop);
    screen.safeAreaTopInset = c.safeInset;
    // Y grows upwards here, so the bottom is 900 minus the bar's height. A measured 33 gives 867;
    // otherwise the largest of 24, the visible frame's gap and the inset counts, so a gap of 30
    // gives 870.
    EXPECT_DOUBLE_EQ(ApplePileLogic::barBottomY(screen, c.measured), c.bottom);
  }
}

TEST(ApplePileLogicTest, TheBarLooksFullWhenItsLeftmostIconStartsLeftOf300) {
  // Census frames count y down from the top edge, so a minY of 33 lies below a 24 pt bar.
  const auto at = [](double minX, double minY = 0, double width = 20) {
    DodiRerBarItem item;
    item.frame = Rect::make(minX, minY, width, 24);
    return item;
  };
  struct Case {
    const char* name;
    std::vector<DodiRerBarItem> census;
    bool full;
  };
  const Case cases[] = {
      {"leftmost at 299", {at(600), at(299)}, true},
      {"leftmost at 300", {at(600), at(300)}, false},
      {"nothing on the bar", {}, false},
      {"narrower than 1 pt does not count", {at(600), at(10, 0, 0.5)}, false},
      {"in the open pile below the bar does not count", {at(600), at(10, 33)}, false},
      {"top edge 4.9 pt down still counts", {at(600), at(10, 4.9)}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ApplePileLogic::looksFull(c.census), c.full);
  }
}

}  // namespace
