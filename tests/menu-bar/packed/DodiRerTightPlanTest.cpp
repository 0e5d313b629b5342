/*
 * Checks the arithmetic that packs a row of icons against its rightmost one, then keeps that
 * packing usable as the icons change. Positions are in points, while ink masks hold one flag per
 * pixel column, so the mask tests also pass an origin and a scale. A finished plan feeds the later
 * steps: its gaps can be recorded as a reference for another plan, its destinations answer hits,
 * and its sources are realigned when the ink has moved or grown. Impossible input yields an empty
 * result instead of a guess.
 */
#include "menu-bar/packed/DodiRerTightPlan.h"

#include <gmock/gmock.h>

using namespace DodiRerTightPlan;
using platform::Rect;

namespace {

// The faint margins are the parts of the box without ink at either side, so ink runs from x +
// faintLeft to x + width - faintRight. An item without a key takes no part in recorded spacing.
Item item(std::string id, double x, double width, double faintLeft, double faintRight,
          std::optional<std::string> key = std::nullopt) {
  return Item{std::move(id), Rect::make(x, 0, width, 24), faintLeft, faintRight, std::move(key)};
}

// Runs include both ends: {10, 19} is ten columns, matching an icon 10 points wide at scale 1. A
// run must end below length, since the writes are unchecked.
std::vector<bool> mask(int length, std::vector<std::pair<int, int>> inkRuns) {
  std::vector<bool> result(static_cast<std::size_t>(length), false);
  for (auto [first, last] : inkRuns) {
    for (int c = first; c <= last; ++c) result[static_cast<std::size_t>(c)] = true;
  }
  return result;
}

Placement at(std::string id, double x, double width) {
  return Placement{std::move(id), Rect::make(x, 0, width, 24), Rect::make(x, 0, width, 24)};
}

// The input is out of order and the result runs left to right. c stays put with ink from 162, so
// b's ink must end at 157; its right margin of 3 puts the box at 142...160. b's ink then starts at
// 143, a's ends at 138, and a lands at 120. That is the largest move, 20, and the span shrinks
// from 182 - 100 to 182 - 120.
TEST(DodiRerTightPlan, PacksThreeItemsTowardsTheRightmost) {
  const auto result = plan({item("c", 160, 22, 2, 2), item("a", 100, 20, 2, 2), item("b", 130, 18, 1, 3)}, 5, 0.5, {});
  ASSERT_TRUE(result);
  ASSERT_EQ(result->placements.size(), 3u);
  EXPECT_EQ(result->placements[0].id, "a");
  EXPECT_EQ(result->placements[0].dest, Rect::make(120, 0, 20, 24));
  EXPECT_EQ(result->placements[1].dest, Rect::make(142, 0, 18, 24));
  EXPECT_EQ(result->placements[2].dest, Rect::make(160, 0, 22, 24));
  EXPECT_EQ(result->placements[1].source, Rect::make(130, 0, 18, 24));
  EXPECT_EQ(result->spanBeforePt, 82);
  EXPECT_EQ(result->spanAfterPt, 62);
  EXPECT_EQ(result->worstOffsetPt, 20);
}

TEST(DodiRerTightPlan, SingleItemAndEmpty) {
  EXPECT_FALSE(plan({}, 5, 0.5, {}));
  const auto one = plan({item("a", 10, 20, 1, 1)}, 5, 0.5, {});
  ASSERT_TRUE(one);
  EXPECT_EQ(one->placements[0].dest, one->placements[0].source);
  EXPECT_EQ(one->spanBeforePt, 20);
  EXPECT_EQ(one->spanAfterPt, 20);
  EXPECT_EQ(one->worstOffsetPt, 0);
}

// Ink gap between the two items is 40 - 20 = 20 points unless the right one moves closer.
double packedGap(double cap, double quantum, double rightX = 40) {
  // With no faint margins the box gap equals the ink gap, so the starting gap is rightX - 20,
  // negative when the boxes overlap.
  const auto result = plan({item("a", 0, 20, 0, 0), item("b", rightX, 20, 0, 0)}, cap, quantum, {});
  return result->placements[1].dest.minX() - result->placements[0].dest.maxX();
}

// The cap is held to 2...16, and NaN counts as the minimum. Gaps round to the nearest quantum with
// halves away from zero: 1.25 becomes 1.5 and -0.25 becomes -0.5. A zero or negative quantum turns
// rounding off.
TEST(DodiRerTightPlan, CapIsClampedAndQuantumRounds) {
  EXPECT_EQ(packedGap(0, 0), 2);
  EXPECT_EQ(packedGap(30, 0), 16);
  EXPECT_EQ(packedGap(std::nan(""), 0), 2);
  EXPECT_EQ(packedGap(5, 0, 23), 3);  // already tighter than the cap
  EXPECT_EQ(packedGap(5, 0.5, 21.25), 1.5);
  EXPECT_EQ(packedGap(5, 0.5, 19.75), -0.5);
  EXPECT_EQ(packedGap(5, -1, 21.25), 1.25);
  // Overlapping boxes keep their overlap.
  EXPECT_EQ(packedGap(5, 0, 15), -5);
}

// The reference puts the ink centres 10 + 10 + 10 = 30 apart. At width 18.5 that distance is kept
// by a gap of 30 - 18.5 = 11.5. Past a width difference of 1.5 the reference is dropped.
TEST(DodiRerTightPlan, ReferenceKeepsInkCentresWithinTolerance) {
  Spacing reference;
  reference.widths = {{"A", 20}, {"B", 20}};
  reference.rightOf = {{"A", {"B", 10}}};
  const auto gapWith = [&](double width) {
    const auto result =
        plan({item("a", 0, width, 0, 0, "A"), item("b", 100, width, 0, 0, "B")}, 5, 0, reference);
    return result->placements[1].dest.minX() - result->placements[0].dest.maxX();
  };
  EXPECT_EQ(gapWith(20), 10);          // wider than the cap: the cap does not apply
  EXPECT_EQ(gapWith(18.5), 11.5);      // exactly 1.5 narrower still counts
  EXPECT_EQ(gapWith(21.5), 8.5);
  EXPECT_NEAR(gapWith(18.4), 5, 1e-9);  // 1.6 off: back to the cap
}

TEST(DodiRerTightPlan, SpacingBreaksAtUnkeyedItems) {
  const std::vector<Item> items{item("a", 0, 20, 2, 2, "A"), item("b", 30, 20, 2, 2, "B"), item("x", 60, 20, 0, 0),
                                item("c", 90, 20, 2, 2, "C")};
  const auto packed = plan(items, 5, 0, {});
  const Spacing recorded = spacing(*packed, items);
  // Widths are of ink, 20 - 2 - 2 = 16, and the gap of 5 is the one after packing. x has no key,
  // so B gets no right neighbour, not even C beyond it.
  EXPECT_EQ(recorded.widths, (std::map<std::string, double>{{"A", 16}, {"B", 16}, {"C", 16}}));
  ASSERT_EQ(recorded.rightOf.size(), 1u);
  EXPECT_EQ(recorded.rightOf.at("A"), (Spacing::Neighbour{"B", 5}));
}

TEST(DodiRerTightPlan, HitGoesToTheNearerIconAndMiddleToTheRight) {
  // A box owns its left edge but not its right. The gap 20...30 is divided at 25, while points
  // outside the row hit nothing.
  const std::vector<Placement> placements{at("a", 10, 10), at("b", 30, 10)};
  const std::vector<std::pair<double, std::optional<std::string>>> cases{
      {9.99, std::nullopt}, {10, "a"}, {24.99, "a"}, {25, "b"}, {39.99, "b"}, {40, std::nullopt}};
  for (const auto& [x, expected] : cases) EXPECT_EQ(hit(x, placements), expected) << x;
  EXPECT_EQ(hit(10, {}), std::nullopt);
}

TEST(DodiRerTightPlan, BarTallKeepsXAndTakesBarHeight) {
  Placement p{"a", Rect::make(5, 3, 10, 18), Rect::make(7, 3, 10, 18)};
  const auto tall = barTall({p}, -2, 30);
  EXPECT_EQ(tall[0].source, Rect::make(5, -2, 10, 30));
  EXPECT_EQ(tall[0].dest, Rect::make(7, -2, 10, 30));
}

// Each result is a shift in pixel columns, or nothing if no fit lies within reach. The reach is
// given in points and grows with the scale.
TEST(DodiRerTightPlan, FitShiftsFindsTheNearestFit) {
  // Icon at columns 10..19 at scale 1, origin 0.
  const std::vector<Placement> icon{at("a", 10, 10)};
  EXPECT_EQ(fitShifts(icon, mask(40, {{10, 19}}), 0, 1, 8)[0], 0);
  EXPECT_EQ(fitShifts(icon, mask(40, {{13, 22}}), 0, 1, 8)[0], 3);
  EXPECT_EQ(fitShifts(icon, mask(40, {{4, 13}}), 0, 1, 8)[0], -6);
  EXPECT_EQ(fitShifts(icon, mask(40, {{20, 29}}), 0, 1, 8)[0], std::nullopt);  // 10 away, beyond 8
  EXPECT_EQ(fitShifts(icon, mask(40, {{11, 20}}), 0, 1, 0)[0], 1);             // ±1 always tried
  EXPECT_EQ(fitShifts(icon, mask(40, {{10, 19}}), 0, 0, 8)[0], std::nullopt);
  // Ink touching a neighbour's ink (one blank column) never fits.
  EXPECT_EQ(fitShifts(icon, mask(40, {{10, 19}, {21, 25}}), 0, 1, 8)[0], std::nullopt);
  // Ink wider than the icon's span does not fit either.
  EXPECT_EQ(fitShifts(icon, mask(40, {{10, 21}}), 0, 1, 0)[0], std::nullopt);
  // Scale 2 reaches 16 columns.
  EXPECT_EQ(fitShifts(icon, mask(80, {{36, 55}}), 0, 2, 8)[0], 16);
  // At scale 2 the icon covers columns 20...39, so this ink lies 17 columns away, one beyond the
  // reach of 8 * 2.
  EXPECT_EQ(fitShifts(icon, mask(80, {{37, 56}}), 0, 2, 8)[0], std::nullopt);
}

TEST(DodiRerTightPlan, SplitAtWidestGaps) {
  const auto ink = mask(40, {{0, 3}, {8, 10}, {13, 15}, {22, 25}});  // gaps 4, 2, 6
  // Two parts need one cut, made at the gap of 6; three parts also cut at the gap of 4. Parts are
  // trimmed to their ink, so the blank columns after 25 are dropped.
  EXPECT_EQ(splitAtWidestGaps(ink, {0, 39}, 2, 3), (std::vector<Columns>{{0, 15}, {22, 25}}));
  EXPECT_EQ(splitAtWidestGaps(ink, {0, 39}, 3, 3), (std::vector<Columns>{{0, 3}, {8, 15}, {22, 25}}));
  EXPECT_EQ(splitAtWidestGaps(ink, {0, 39}, 1, 99), (std::vector<Columns>{{0, 25}}));
  EXPECT_EQ(splitAtWidestGaps(ink, {0, 39}, 3, 5), std::nullopt);  // narrowest chosen gap 4 < 5
  EXPECT_EQ(splitAtWidestGaps(ink, {0, 39}, 5, 0), std::nullopt);
  EXPECT_EQ(splitAtWidestGaps(ink, {0, 39}, 0, 0), std::nullopt);
  // Both gaps are 3 columns wide, so a single cut has no clear place.
  EXPECT_EQ(splitAtWidestGaps(mask(20, {{0, 1}, {5, 6}, {10, 11}}), {0, 19}, 2, 1), std::nullopt);  // tie
}

TEST(DodiRerTightPlan, RealignedMovesFittedAndResizesOneUnfitted) {
  // a at 0..9, b at 20..29, c at 40..49; b's icon grew to 18..31.
  const std::vector<Placement> placements{
      {"a", Rect::make(0, 0, 10, 24), Rect::make(100, 0, 10, 24)},
      {"b", Rect::make(20, 0, 10, 24), Rect::make(115, 0, 10, 24)},
      {"c", Rect::make(40, 0, 10, 24), Rect::make(130, 0, 10, 24)}};
  // a fits at 0 and c at +2, which leaves the ink 18...31 between them to b. Destinations are
  // rebuilt from the right: c stays at 130, b keeps its gap of 5 and so starts at 125 - 14 = 111,
  // and a keeps its own 5, ending at 106.
  const auto result = realigned(placements, mask(60, {{0, 9}, {18, 31}, {42, 51}}), 0, 1, 8, std::nullopt);
  ASSERT_TRUE(result);
  EXPECT_EQ(result->moved, std::vector<std::string>{"c"});
  EXPECT_EQ(result->resized, std::vector<std::string>{"b"});
  EXPECT_EQ(result->placements[2].source, Rect::make(42, 0, 10, 24));
  EXPECT_EQ(result->placements[1].source, Rect::make(18, 0, 14, 24));
  EXPECT_EQ(result->placements[2].dest, Rect::make(130, 0, 10, 24));
  EXPECT_EQ(result->placements[1].dest, Rect::make(111, 0, 14, 24));
  EXPECT_EQ(result->placements[0].dest, Rect::make(96, 0, 10, 24));
}

TEST(DodiRerTightPlan, RealignedRefusesWhatItCannotAccountFor) {
  const std::vector<Placement> three{at("a", 0, 10), at("b", 20, 10), at("c", 40, 10)};
  // Rightmost or leftmost unfitted.
  EXPECT_FALSE(realigned(three, mask(60, {{0, 9}, {20, 29}}), 0, 1, 8, std::nullopt));
  EXPECT_FALSE(realigned(three, mask(60, {{20, 29}, {40, 49}}), 0, 1, 8, std::nullopt));
  // Two neighbouring unfitted icons need the changed set.
  const std::vector<Placement> four{at("a", 0, 10), at("b", 20, 10), at("c", 40, 10), at("d", 60, 10)};
  // a and d fit where they are. The ink between them has one gap, columns 32...36, which separates
  // b's 14 columns from c's 16.
  const auto ink = mask(80, {{0, 9}, {18, 31}, {37, 52}, {60, 69}});
  EXPECT_FALSE(realigned(four, ink, 0, 1, 8, std::nullopt));
  // With it, the stretch splits, but b grew by 4 columns and is not known to have changed.
  EXPECT_FALSE(realigned(four, ink, 0, 1, 8, std::set<std::string>{"c"}));
  const auto split = realigned(four, ink, 0, 1, 8, std::set<std::string>{"b", "c"});
  ASSERT_TRUE(split);
  EXPECT_EQ(split->resized, (std::vector<std::string>{"b", "c"}));
  EXPECT_EQ(split->placements[2].source, Rect::make(37, 0, 16, 24));
  // An empty mask or a zero scale is refused outright, even when the ink would fit each icon
  // exactly.
  EXPECT_FALSE(realigned(three, {}, 0, 1, 8, std::nullopt));
  EXPECT_FALSE(realigned(three, mask(60, {{0, 9}, {20, 29}, {40, 49}}), 0, 0, 8, std::nullopt));
}

}  // namespace
