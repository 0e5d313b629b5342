/*
 * Checks the arithmetic behind a sweep, with no bar, clock or stored state involved. start() picks
 * the first placement, next() turns one landing plus the history and bounds of the run into the
 * following step, and the far functions give lengths and placements. Placements count leftwards
 * while landings are x coordinates, so a landing left of the target lowers the placement and one
 * right of it raises it.
 */
#include "menu-bar/sweep/DodiRerSweepPlan.h"

#include <gmock/gmock.h>

using namespace DodiRerSweepPlan;

namespace {

TEST(DodiRerSweepPlan, StartUsesLastGoodThenStoredPairThenDefault) {
  EXPECT_EQ(start(std::nullopt, std::nullopt, 1200), 560);
  // The last good placement wins over the stored pair, and either one starts 10 further left: 700
  // gives 710.
  EXPECT_EQ(start(700, std::vector<double>{1210, 640}, 1210), 710);
  // A stored pair is [target, placement] and counts while its target is within 4 points of the
  // current one. 1206 against 1210 still uses 640 + 10, but 1214.5 falls back to 560.
  EXPECT_EQ(start(std::nullopt, std::vector<double>{1210, 640}, 1206), 650);
  EXPECT_EQ(start(std::nullopt, std::vector<double>{1210, 640}, 1214.5), 560);
  EXPECT_EQ(start(std::nullopt, std::vector<double>{640}, 1210), 560);
  EXPECT_EQ(start(std::nullopt, std::vector<double>{1210, 640, 1}, 1210), 560);
}

// One landing with no history or bounds, first attempt, renaming allowed.
Step landing(double placement, std::optional<double> landed, double target = 1000) {
  return next(placement, landed, target, {}, 1, true, {}, std::nullopt, std::nullopt);
}

TEST(DodiRerSweepPlan, FitsBisectsAndSteps) {
  EXPECT_EQ(landing(600, std::nullopt), Step::refused("the spacer reported no slot"));
  EXPECT_EQ(landing(600, 0), Step::refused("the spacer reported no slot"));
  // Four points either side of the target count as a fit, limits included.
  EXPECT_EQ(landing(600, 996), Step::fits(600));
  EXPECT_EQ(landing(600, 1004), Step::fits(600));
  EXPECT_EQ(landing(600, 1004.5), Step::tryAt(610));
  EXPECT_EQ(landing(600, 970), Step::tryAt(590));
  EXPECT_EQ(landing(600, 1030), Step::tryAt(610));
  // With a bound known on the other side the next placement is the middle: (600 + 620) / 2 = 610.
  EXPECT_EQ(next(600, 1030, 1000, {}, 3, true, {}, 620, std::nullopt), Step::tryAt(610));
  // The bounds are only 0.04 apart, so there is nothing left to halve. Both print as 600.0 after
  // rounding.
  EXPECT_EQ(next(600, 970, 1000, {}, 3, true, {}, std::nullopt, 599.96),
            Step::refused("no slot against our icons between placements 600.0 and 600.0"));
  EXPECT_EQ(next(600, 970, 1000, {}, 40, true, {}, std::nullopt, std::nullopt),
            Step::refused("no slot against our icons after 40 attempts"));
  // The fit is tested before the attempt limit, so a good landing on attempt 40 still counts.
  EXPECT_EQ(next(600, 1000, 1000, {}, 40, true, {}, std::nullopt, std::nullopt), Step::fits(600));
}

TEST(DodiRerSweepPlan, StuckLandings) {
  const std::vector<double> threeAt990(3, 990);
  // The stuck rule needs four equal landings: three in the history and the current one. At 10
  // points left of the target the spacer is taken to stand against the arrow.
  EXPECT_EQ(next(600, 990, 1000, threeAt990, 4, true, {}, std::nullopt, std::nullopt), Step::againstArrow(600));
  // 20 left of the target: the stuck rule, which renames when it never moved.
  const std::vector<double> threeAt980(3, 980);
  EXPECT_EQ(next(600, 980, 1000, threeAt980, 4, true, {}, std::nullopt, std::nullopt), Step::rename());
  // Without renaming, it jumps half-way to the next own slot, rounded up beyond 2 points.
  EXPECT_EQ(next(705, 980, 1000, threeAt980, 4, false, {700, 650}, std::nullopt, std::nullopt), Step::tryAt(703));
  EXPECT_EQ(next(701.5, 980, 1000, threeAt980, 4, false, {700}, std::nullopt, std::nullopt), Step::tryAt(700.75));
  // On an own slot: jump towards the one after it.
  EXPECT_EQ(next(700.02, 980, 1000, threeAt980, 4, false, {700, 690}, std::nullopt, std::nullopt), Step::tryAt(696));
  // A spacer that moved earlier in this run jumps rather than renames.
  const std::vector<double> moved{900, 980, 980, 980};
  EXPECT_EQ(next(705, 980, 1000, moved, 5, true, {700}, std::nullopt, std::nullopt), Step::tryAt(703));
  // With no own slot to jump to and no rename allowed, the run gives up.
  EXPECT_EQ(next(705, 980, 1000, threeAt980, 4, false, {}, std::nullopt, std::nullopt),
            Step::refused("placement is not moving the spacer - 4 landings at 980.0"));
  // Eight equal landings right of the target rename once per run.
  const std::vector<double> sevenAt1010(7, 1010);
  EXPECT_EQ(next(600, 1010, 1000, sevenAt1010, 8, true, {}, std::nullopt, 590), Step::rename());
  // With the rename used up, the ordinary step of 10 applies again.
  EXPECT_EQ(next(600, 1010, 1000, sevenAt1010, 8, false, {}, std::nullopt, 590), Step::tryAt(610));
}

TEST(DodiRerSweepPlan, FarLengthsPlacementsAndSettled) {
  const std::vector<double> all{1280, 640, 320, 160, 80, 40, 20, 20, 20, 20, 20};
  EXPECT_EQ(farLengths(std::nullopt), all);
  // 2620 is the sum of all lengths, so the cap is inclusive.
  EXPECT_EQ(farLengths(2620), all);
  EXPECT_EQ(farLengths(2619), (std::vector<double>{0, 640, 320, 160, 80, 40, 20, 20, 20, 20, 20}));
  // The longest are dropped until the rest fits. 640 alone would fit under 700, but together with
  // the shorter ones it makes 1340, so it goes too.
  EXPECT_EQ(farLengths(700), (std::vector<double>{0, 0, 320, 160, 80, 40, 20, 20, 20, 20, 20}));
  EXPECT_EQ(farLengths(19), std::vector<double>(11, 0));
  const auto placements = farPlacements(600);
  ASSERT_EQ(placements.size(), 11u);
  EXPECT_DOUBLE_EQ(placements.front(), 600.1);
  EXPECT_DOUBLE_EQ(placements.back(), 601.1);
  EXPECT_TRUE(settled({1, 2, 3, 4}, {1, 2.5, 3, 4}));
  EXPECT_FALSE(settled({1, 2, 3, 4}, {1, 2.6, 3, 4}));
  // Two empty readings prove nothing about the bar and do not count as settled.
  EXPECT_FALSE(settled({}, {}));
  EXPECT_FALSE(settled({1}, {1, 2}));
}

}  // namespace
