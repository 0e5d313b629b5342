/*
 * Checks the arithmetic that lays a row of glyphs into one strip and finds which glyph a click
 * belongs to. Slot widths, gap and edge give a total width, and the same numbers give a drawing
 * rectangle and a click rectangle per slot. The click rectangles meet without holes and together
 * cover the total width. The hit lookup takes those placements as its input, so its boundaries are
 * the ones the placement tests pin down.
 */
#include "menu-bar/own-icons/DodiRerStripLayout.h"

#include <gmock/gmock.h>

#include <limits>

using namespace DodiRerStripLayout;
using platform::Rect;

namespace {

TEST(DodiRerStripLayout, TwoGlyphsSplitTheirClickAreasAtTheMiddleOfTheGap) {
  const std::vector<Slot> slots{{"apps", 16}, {"folders", 20}};
  // 16 + 4 + 20 = 40. The gap runs from 16 to 20, so the two click areas meet at 18.
  EXPECT_EQ(totalWidth(slots, 4, 0), 40);
  EXPECT_EQ(placements(slots, 4, 0, 22),
            (std::vector<Placement>{{"apps", Rect::make(0, 0, 16, 22), Rect::make(0, 0, 18, 22)},
                                    {"folders", Rect::make(20, 0, 20, 22), Rect::make(18, 0, 22, 22)}}));
}

TEST(DodiRerStripLayout, EdgesPadBothEndsAndTheOuterClickAreasReachTheItemsEnds) {
  const std::vector<Slot> slots{{"a", 10}, {"b", 12}, {"c", 8}};
  // 3 + 10 + 6 + 12 + 6 + 8 + 3 = 48. The gaps 13..19 and 31..37 have their middles at 16 and 34,
  // and each edge goes to the outer click area beside it.
  EXPECT_EQ(totalWidth(slots, 6, 3), 48);
  const auto result = placements(slots, 6, 3, 22);
  ASSERT_EQ(result.size(), 3u);
  EXPECT_EQ(result[0].draw, Rect::make(3, 0, 10, 22));
  EXPECT_EQ(result[1].draw, Rect::make(19, 0, 12, 22));
  EXPECT_EQ(result[2].draw, Rect::make(37, 0, 8, 22));
  EXPECT_EQ(result[0].hit, Rect::make(0, 0, 16, 22));
  EXPECT_EQ(result[1].hit, Rect::make(16, 0, 18, 22));
  EXPECT_EQ(result[2].hit, Rect::make(34, 0, 14, 22));
}

struct EdgeCase {
  const char* name;
  std::vector<Slot> slots;
  double gap;
  double edge;
  double height;
  double total;
  std::vector<Placement> expected;
};

class DodiRerStripLayoutEdges : public ::testing::TestWithParam<EdgeCase> {};

TEST_P(DodiRerStripLayoutEdges, Lays) {
  const EdgeCase& c = GetParam();
  // Width and placements come from separate calls, so both are checked on the same inputs; a clamp
  // applied in only one of them would show here.
  EXPECT_EQ(totalWidth(c.slots, c.gap, c.edge), c.total);
  EXPECT_EQ(placements(c.slots, c.gap, c.edge, c.height), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DodiRerStripLayoutEdges,
    ::testing::Values(
        // Nothing to lay: no width, even with an edge.
        EdgeCase{"noSlots", {}, 4, 5, 22, 0, {}},
        // One slot owns the whole width.
        EdgeCase{"oneSlot", {{"a", 16}}, 4, 2, 22, 20, {{"a", Rect::make(2, 0, 16, 22), Rect::make(0, 0, 20, 22)}}},
        // A negative gap, edge or height counts as 0.
        EdgeCase{"negativesClamped",
                 {{"a", 10}, {"b", 10}},
                 -3,
                 -1,
                 -22,
                 20,
                 {{"a", Rect::make(0, 0, 10, 0), Rect::make(0, 0, 10, 0)},
                  {"b", Rect::make(10, 0, 10, 0), Rect::make(10, 0, 10, 0)}}},
        // A glyph of no width still gets its place and half of each neighbouring gap.
        EdgeCase{"zeroWidthGlyph",
                 {{"a", 10}, {"empty", 0}, {"c", 10}},
                 4,
                 0,
                 22,
                 28,
                 {{"a", Rect::make(0, 0, 10, 22), Rect::make(0, 0, 12, 22)},
                  {"empty", Rect::make(14, 0, 0, 22), Rect::make(12, 0, 4, 22)},
                  {"c", Rect::make(18, 0, 10, 22), Rect::make(16, 0, 12, 22)}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DodiRerStripLayout, AHitTakesItsLeftEdgeAndLeavesItsRightEdgeToTheNext) {
  const auto laid = placements({{"apps", 16}, {"folders", 20}}, 4, 0, 22);
  // A shared boundary such as 18 must have exactly one owner. NaN compares false with every bound,
  // so the lookup has to require x inside a range, not merely fail to find it outside.
  const struct {
    double x;
    std::optional<std::size_t> index;
  } cases[] = {
      {-0.01, std::nullopt},  // left of the item
      {0, 0},
      {17.99, 0},
      {18, 1},  // the boundary belongs to the right-hand slot
      {39.99, 1},
      {40, std::nullopt},  // the item's right end is outside it
      {std::numeric_limits<double>::quiet_NaN(), std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(hitIndex(laid, c.x), c.index) << "x=" << c.x;
  EXPECT_EQ(hitIndex({}, 0), std::nullopt);
}

}  // namespace
