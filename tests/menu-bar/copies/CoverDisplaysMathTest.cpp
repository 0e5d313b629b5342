// The arithmetic behind keeping the cover on its bar through display changes.

#include "menu-bar/copies/DodiRerDisplayChangeMath.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

namespace math = DodiRerDisplayChangeMath;
using platform::Rect;

TEST(CoverDisplaysMath, APlacementMovesWithItsDisplaysTopRightCorner) {
  struct Case {
    Rect recorded, current, expected;
  };
  const Rect placed = Rect::make(2000, 876, 300, 24);
  const Case cases[] = {
      {Rect::make(1440, 0, 1920, 900), Rect::make(1440, 0, 1920, 900), placed},                      // unchanged
      {Rect::make(1440, 0, 1920, 900), Rect::make(1440, 100, 1920, 900), placed.offsetBy(0, 100)},  // moved up
      {Rect::make(1440, 0, 1920, 900), Rect::make(-1920, 0, 1920, 900), placed.offsetBy(-3360, 0)},  // other side
      // Resized: the right edge and the top follow the new size, the left edge does not count.
      {Rect::make(1440, 0, 1920, 900), Rect::make(1440, 0, 1600, 1000), placed.offsetBy(-320, 100)},
  };
  for (const auto& c : cases) EXPECT_EQ(math::shiftedWithScreen(placed, c.recorded, c.current), c.expected);
}

TEST(CoverDisplaysMath, TheSurvivorsBandIsTheSolidPartOfANotchedBar) {
  struct Case {
    std::optional<double> bar, band;
  };
  const Case cases[] = {{33, 25}, {33.5, 25}, {32.5, 25}, {33.6, 33.6}, {39, 29}, {38.6, 29},
                        {37, 37}, {24, 24},   {std::nullopt, std::nullopt}};
  for (const auto& c : cases) EXPECT_EQ(math::survivorBandHeight(c.bar), c.band) << c.bar.value_or(-1);
}

TEST(CoverDisplaysMath, ARepaintKeepsOnlyThePhotosRowsThePictureReaches) {
  struct Case {
    int widthPx, heightPx;
    double widthPt;
    std::optional<double> heightPt;
    int pictureRows;
    double scale;
    std::optional<double> measured;
    int kept;
  };
  const Case cases[] = {
      {600, 66, 300, std::nullopt, 48, 2, 33, 48},     // a 33 pt photo under a 24 pt picture: the top 48 rows
      {600, 48, 300, std::nullopt, 48, 2, 24, 48},     // the same height: all rows
      {600, 49, 300, std::nullopt, 48, 2, 24.5, 49},   // not more than half a point taller: all rows
      {600, 120, 300, 33.0, 48, 2, 33, 87},            // a known height wins over the width ratio
      {16, 60, 300, std::nullopt, 48, 2, std::nullopt, 60},  // 16 px wide: unmeasured, uncropped
      {17, 60, 8.5, std::nullopt, 48, 2, 30, 48},
      {600, 1, 300, 100.0, 48, 2, 100, 1},             // under one row left: nothing is cut
  };
  for (const auto& c : cases) {
    const auto rows = math::photoRows(c.widthPx, c.heightPx, c.widthPt, c.heightPt, c.pictureRows, c.scale);
    EXPECT_EQ(rows.measuredPt, c.measured) << c.widthPx << "x" << c.heightPx;
    EXPECT_EQ(rows.keptRows, c.kept) << c.widthPx << "x" << c.heightPx;
  }
}

TEST(CoverDisplaysMath, TheMenusEndFollowsTheThreeRules) {
  const std::vector<std::pair<double, double>> spans{{0, 1440}, {1440, 3360}};
  struct Case {
    const char* name;
    bool notched;
    std::optional<double> offset, provider;
    double end;
    bool fromBefore;
  };
  const Case cases[] = {
      {"recorded offset", false, 300, 900, 1440 + 308, true},
      {"recorded offset past the copy", false, 900, std::nullopt, 2000, true},
      {"provider on the first display", false, std::nullopt, 500, 1440 + 508, false},
      {"provider beyond every display", false, std::nullopt, 5000, 2000, false},
      {"provider answers nothing", false, std::nullopt, 0, 2000, false},
      {"no provider", false, std::nullopt, std::nullopt, 2000, false},
      {"notched bar", true, 300, 500, 2000, false},
  };
  for (const auto& c : cases) {
    math::MenusEndInputs in{c.notched, 1440, 2000, c.offset, c.provider, spans};
    const auto found = math::menusEnd(in);
    EXPECT_DOUBLE_EQ(found.end, c.end) << c.name;
    EXPECT_EQ(found.fromBefore, c.fromBefore) << c.name;
  }
}

TEST(CoverDisplaysMath, AReflowReachesTheDisplaysRightEdgeOnlyWhenItFallsShort) {
  EXPECT_EQ(math::reflowExtraPx(600, 300, 3000, 3360), 720);
  EXPECT_EQ(math::reflowExtraPx(600, 300, 3359.5, 3360), 0);  // within a point
  EXPECT_EQ(math::reflowExtraPx(600, 300, 3360, 3360), 0);
  EXPECT_EQ(math::reflowExtraPx(600, 0, 3000, 3360), 216000) << "a zero width counts as one point";
}

TEST(CoverDisplaysMath, HoldsAndLiftsAreSimpleDifferences) {
  EXPECT_DOUBLE_EQ(math::holdRemaining(2, 100.5, 100), 1.5);
  EXPECT_LE(math::holdRemaining(0, 100, 100), 0);
  EXPECT_DOUBLE_EQ(math::standInLift(33, 24), 4.5);
  EXPECT_DOUBLE_EQ(math::standInLift(std::nullopt, 24), 0);
  EXPECT_EQ(math::nearest(2.5), 3);
  EXPECT_EQ(math::nearest(-2.5), -3);
}

}  // namespace
