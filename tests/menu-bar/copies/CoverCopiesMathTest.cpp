/*
 * Feeds plain numbers and small pixel buffers to the geometry behind the copies, with no simulated
 * world or windows. It covers where a copy stands, where the cover fades at its foot, which
 * columns are painted below the band, where the menus end, and how points become pixel rows. Most
 * tests walk a table whose first field names the case in a failure. Rows count down from the top
 * of the bar, and column ranges leave out their end.
 */
#include "menu-bar/copies/DodiRerCopyMath.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

using DodiRerCopyMath::MenusEndInputs;
using DodiRerGlyphBoxes::FootFade;
using platform::Rect;

TEST(CoverCopiesMathTest, ACopyKeepsItsDistanceFromTheRightEdgeAndCentresOnItsOwnBar) {
  struct Case {
    const char* why;
    std::optional<double> coverBar, copyBar;
    double dx, dy;
  };
  const Rect cover = Rect::make(0, 0, 1512, 982);
  const Rect copy = Rect::make(1512, 100, 1920, 1080);
  // Right edges give dx = 3432 - 1512 = 1920 and top edges dy = 1180 - 982 = 198. Bars of
  // different height add half the difference, (37 - 24) / 2 = 6.5; if either height is unknown
  // nothing is added.
  const std::vector<Case> cases = {
      {"37 pt over 24 pt: the copy's top 6.5 pt above its display", 37, 24, 1920, 198 + 6.5},
      {"equal bars", 24, 24, 1920, 198},
      {"a bar not measured", 37, std::nullopt, 1920, 198},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.why);
    const auto offset = DodiRerCopyMath::plannedOffset(cover, copy, each.coverBar, each.copyBar);
    EXPECT_DOUBLE_EQ(offset.dx, each.dx);
    EXPECT_DOUBLE_EQ(offset.dy, each.dy);
  }
}

TEST(CoverCopiesMathTest, TheCoverFadesAtItsFootOnlyBelowItsInkAndWhenTheCropReachesTheBarsBottom) {
  struct Case {
    const char* why;
    double barPt, scale;
    int cropMaxY, lowestInk;
    std::optional<FootFade> fade;
  };
  // The fade begins one point above the bar's bottom: (24 - 1) x 2 = row 46 of 48. Ink must end
  // above that row, and at least two rows must be left, which 1x cannot offer with 24 - 23 = 1. A
  // lowest ink row of -1 means there is no ink.
  const std::vector<Case> cases = {
      {"2x, 24 pt, down to the bottom", 24, 2, 48, 30, FootFade{46, 48, 2}},
      {"ink down to row 46", 24, 2, 48, 46, std::nullopt},
      {"ink down to row 45 starts the fade at 46", 24, 2, 48, 45, FootFade{46, 48, 2}},
      {"the crop ends above the last row", 24, 2, 47, -1, std::nullopt},
      {"1x: 23 is more than 24 - 2", 24, 1, 24, -1, std::nullopt},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.why);
    EXPECT_EQ(DodiRerCopyMath::coverFootFade(each.barPt, each.scale, each.cropMaxY, each.lowestInk), each.fade);
  }
}

// A glyph layer of `width` x `height`, clear, with the given columns inked opaque from `fromRow`.
std::vector<std::uint8_t> inked(int width, int height, std::vector<std::pair<int, int>> runs, int fromRow) {
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 4, 0);
  for (const auto& [first, end] : runs) {
    for (int y = fromRow; y < height; ++y) {
      // Four bytes a pixel, with alpha last. Only alpha is set, which is enough to count as ink;
      // the column at end stays clear.
      for (int x = first; x < end; ++x) pixels[(static_cast<std::size_t>(y) * width + x) * 4 + 3] = 255;
    }
  }
  return pixels;
}

TEST(CoverCopiesMathTest, BelowTheBandOnlyTheInkedColumnsAndWhereTheirGlyphsNowStandArePainted) {
  using Range = DodiRerTightCompose::ColumnRange;
  struct Case {
    const char* why;
    std::vector<std::pair<int, int>> ink;
    std::vector<DodiRerCopyMath::PlacedColumns> placed;
    std::vector<std::pair<int, int>> stretches;
  };
  const int w = 200;
  const int h = 48;
  const Rect crop = Rect::make(20, 0, 160, 40);  // band of 40 rows, bar of 48
  // Inked runs are widened by 2 px on both sides: 50-60 and 63-70 become 48-62 and 61-72, which
  // overlap and merge. A glyph taken from 100 and drawn at 140 needs both places, 98-112 and
  // 138-152. The glyph at 21 in the later cases sits within 2 px of the crop's edge at 20, which
  // keeps the whole-crop rule from hiding the result.
  const std::vector<Case> cases = {
      {"no ink, first glyph within 2 px of the crop's left edge", {}, {{22, 40, 22}}, {}},
      {"first glyph more than 2 px in: the whole crop", {}, {{30, 40, 30}}, {{20, 180}}},
      {"two runs 3 columns apart merge after widening", {{50, 60}, {63, 70}}, {{21, 30, 21}}, {{48, 72}}},
      {"a glyph drawn from ink stands elsewhere now", {{100, 110}}, {{21, 30, 21}, {100, 110, 140}}, {{98, 112}, {138, 152}}},
      {"ink outside the crop is left out", {{5, 12}}, {{21, 30, 21}}, {}},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.why);
    const auto pixels = inked(w, h, each.ink, 40);
    const auto got = DodiRerCopyMath::belowBandStretches(pixels.data(), pixels.size(), w, h, crop, 48, each.placed);
    std::vector<std::pair<int, int>> listed;
    for (const Range& range : got) listed.emplace_back(range.first, range.end);
    EXPECT_EQ(listed, each.stretches);
  }
  EXPECT_TRUE(DodiRerCopyMath::belowBandStretches(nullptr, 0, w, h, crop, 48, {}).empty());
  // One row short: 200 x 47 x 4 = 37600 bytes where 48 rows need 38400. Reading by the stated
  // height would run past the end, so the length has to be compared first.
  const auto shortBuffer = inked(w, h - 1, {{50, 60}}, 40);
  EXPECT_TRUE(DodiRerCopyMath::belowBandStretches(shortBuffer.data(), shortBuffer.size(), w, h, crop, 48, {}).empty())
      << "a buffer of the wrong length is not read";
  EXPECT_EQ(DodiRerCopyMath::lowestInkRow(shortBuffer.data(), shortBuffer.size(), w, h, 0, w), -1);
}

TEST(CoverCopiesMathTest, TheMenusEndCarriesTheSeenEndOverAndASettlingCopyKeepsItsPlace) {
  struct Case {
    const char* why;
    MenusEndInputs in;
    double end;
  };
  // The inputs are positional: the raw end, the seen end, the left edges of the seen end's display
  // and of this one, and the left edge of a settling copy. A settling copy can only lower the
  // result: min(1650, 1600) is 1600, min(1650, 1700) is 1650.
  const std::vector<Case> cases = {
      {"no seen end: 10 pt left of the raw end", {1940, 0, std::nullopt, 1440, std::nullopt}, 1930},
      {"a seen end of 495 carried over, capped at the raw end", {1940, 495, 0, 1440, std::nullopt}, 1940},
      {"a settling copy at 1600 keeps its place", {1660, 0, std::nullopt, 1440, 1600}, 1600},
      {"a settling copy right of the end is cut to it", {1660, 0, std::nullopt, 1440, 1700}, 1650},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.why);
    EXPECT_DOUBLE_EQ(DodiRerCopyMath::menusEnd(each.in), each.end);
  }
}

TEST(CoverCopiesMathTest, PixelsPerPointSnapOnlyWithinTwoHundredthsOfAWholeNumber) {
  EXPECT_DOUBLE_EQ(DodiRerCopyMath::snappedPixelsPerPoint(1.99), 2);
  EXPECT_DOUBLE_EQ(DodiRerCopyMath::snappedPixelsPerPoint(2.02), 2);
  // 0.05 away from 2 is too far to be a rounding error, so the value is returned as it came.
  EXPECT_DOUBLE_EQ(DodiRerCopyMath::snappedPixelsPerPoint(1.95), 1.95);
  EXPECT_EQ(DodiRerCopyMath::rowsToBarBottom(360, 24, 0, 180), 48);
  // 360 px across 180 pt is 2 px a point, and (24 - 3.25) x 2 = 41.5.
  EXPECT_EQ(DodiRerCopyMath::rowsToBarBottom(360, 24, 3.25, 180), 42) << "41.5 rounds away from zero";
}

}  // namespace
