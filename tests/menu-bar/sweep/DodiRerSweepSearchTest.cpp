/*
 * Exercises the steps of a search one at a time by calling takeWidth(), settle(), push(),
 * pushOut() and checkFit() directly on a sweep that is already under way. Between them these steps
 * decide how long the spacer must be to send the arrow and other icons left, and whether a
 * remembered length still holds. chevronOverride and notchX stand in for what the bar would
 * report, so a test can make a length fit or fail at will. Each step is given the current
 * generation, and down() ends a case so that its later steps do not reach the next one.
 */
#include "menu-bar/sweep/DodiRerSweep.h"

#include "menu-bar/sweep/DodiRerSweepText.h"
#include "platform/StatusItem.h"
#include "platform/sim/Desktop.h"
#include "tests/menu-bar/sweep/SweepTestWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <regex>

namespace {

using sweeptest::SweepWorldTest;

// A search under way: the spacer shown at placement 335, just left of our icons.
class DodiRerSweepSearchTest : public SweepWorldTest {
 protected:
  // Sets up the middle of a run without starting one: the position is stored before the item is
  // shown, and isSettling is set so that a refusal is reported as the end of a run.
  DodiRerSweep& searching() {
    DodiRerSweep& made = makeSweep();
    defaults().set(positionKey(DodiRerSweep::kSweepBase), 335.0);
    made.item()->setVisible(true);
    made.stateForTesting().lastGood = 335;
    made.stateForTesting().isSettling = true;
    driver.runUntilIdle();
    return made;
  }
  platform::Rect spacer() const { return sweep->item()->window()->frame(); }
  // The lengths of the "SWEEP spacer … - length N" lines, in order.
  std::vector<double> newLengths() const {
    std::vector<double> out;
    const std::string text = log();
    // Matches both reasons for a new length, a spacer that fitted and grows or one that overflowed
    // and shrinks, and captures the number alone.
    static const std::regex line(R"(SWEEP spacer (?:fitted|overflowed itself) \(.*\) - length ([0-9.]+))");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), line); it != std::sregex_iterator(); ++it) {
      out.push_back(std::stod((*it)[1]));
    }
    return out;
  }
};

TEST_F(DodiRerSweepSearchTest, TheWidthBesideTheArrowNeedsTwentyPoints) {
  struct Case {
    double target;
    const char* logged;
  };
  // Eight points beside the arrow are kept free. 1028 - 1000 - 8 leaves exactly the 20 needed,
  // while 1027.9 leaves 19.9 and is refused.
  for (const Case c : {Case{1027.9, "SWEEP refused  no room between the chevron (1000.0) and our icons (1027.9)"},
                       Case{1028.0, "SWEEP calibrated placement 335.0 after 0 attempts; chevron 970.0..1000.0 length 20.0"}}) {
    SCOPED_TRACE(c.target);
    DodiRerSweep& made = searching();
    made.takeWidth(platform::Rect::make(970, 0, 30, 24), 335, c.target, made.stateForTesting().generation,
                   std::nullopt);
    EXPECT_EQ(logged(c.logged), 1);
    made.down("next case");
  }
  // The refusal ended its run, while the accepted width was taken down before its far spacers had
  // finished.
  EXPECT_EQ(settledAt.size(), 1u);
}

TEST_F(DodiRerSweepSearchTest, TheBarCountsAsSettledWhenReadingsAgreeToHalfAPoint) {
  struct Case {
    double jitter;
    bool settles;
  };
  for (const Case c : {Case{0.5, true}, Case{0.6, false}}) {
    SCOPED_TRACE(c.jitter);
    const int settledBefore = logged("SWEEP settled  spacer");
    const int refusedBefore = logged("SWEEP refused  the bar did not settle");
    int reads = 0;
    // An arrow left of the spacer that shakes by `jitter` between readings.
    chevronOverride = [&]() -> std::optional<platform::Rect> {
      // Neighbouring readings differ by exactly `jitter`, alternating between 0 and that value, so
      // the arrow never drifts away.
      const double shake = (reads++ % 2) * c.jitter;
      return platform::Rect::make(spacer().minX() - 40 + shake, 0, 30, 24);
    };
    DodiRerSweep& made = searching();
    made.item()->setLength(100);
    made.settle(std::nullopt, 0, made.stateForTesting().generation, 0, std::nullopt, std::nullopt);
    // Long enough for the readings that never agree to run out and be refused.
    driver.advance(3.2);
    EXPECT_EQ(logged("SWEEP settled  spacer") - settledBefore, c.settles ? 1 : 0);
    EXPECT_EQ(logged("SWEEP refused  the bar did not settle") - refusedBefore, c.settles ? 0 : 1);
    made.down("next case");
  }
}

TEST_F(DodiRerSweepSearchTest, ShorteningStepsDoubleUpTo1536AndSixteenChangesAreRefused) {
  // The arrow stays right of the spacer, so no length fits.
  chevronOverride = [] { return std::optional(platform::Rect::make(5000, 0, 30, 24)); };
  DodiRerSweep& made = searching();
  // The 16 steps add up to 1530 + 8 * 1536 = 13818, so a length of 30000 never reaches zero and
  // the number of changes is what ends the search.
  made.item()->setLength(30000);
  made.settle(std::nullopt, 0, made.stateForTesting().generation, 0, std::nullopt, std::nullopt);
  ASSERT_TRUE(advanceUntilLogged("SWEEP refused  the spacer overflowed itself at every length", 60));
  const auto lengths = newLengths();
  ASSERT_EQ(lengths.size(), 16u);
  std::vector<double> steps;
  double before = 30000;
  // Turns the logged lengths into the amounts taken off, starting from the 30000 set by hand.
  for (const double length : lengths) {
    steps.push_back(before - length);
    before = length;
  }
  const std::vector<double> expected{6,    12,   24,   48,   96,   192,  384,  768,
                                     1536, 1536, 1536, 1536, 1536, 1536, 1536, 1536};
  EXPECT_EQ(steps, expected);
  EXPECT_EQ(logged("  far "), 16) << "every shortening line names the far spacers and the items";
}

TEST_F(DodiRerSweepSearchTest, AFittingSpacerGrowsTowardTooLongOnlyWhileMoreThanSixPointsAway) {
  // The arrow follows the spacer's current left edge and stays 10 points clear of it, so any
  // length fits.
  chevronOverride = [this] { return std::optional(platform::Rect::make(spacer().minX() - 40, 0, 30, 24)); };
  struct Case {
    double gap;
    std::optional<double> grownTo;
  };
  // The last argument of settle() is a length known to be too long. From 100 toward 107 the spacer
  // grows to the middle, 103.5; toward 106 the gap is exactly 6 and the length stays.
  for (const Case c : {Case{7, 103.5}, Case{6, std::nullopt}}) {
    SCOPED_TRACE(c.gap);
    const int fittedBefore = logged("SWEEP spacer fitted");
    DodiRerSweep& made = searching();
    made.item()->setLength(100);
    made.settle(std::nullopt, 0, made.stateForTesting().generation, 0, std::nullopt, 100 + c.gap);
    driver.advance(0.35);
    EXPECT_EQ(logged("SWEEP spacer fitted") - fittedBefore, c.grownTo ? 1 : 0);
    EXPECT_EQ(made.item()->length(), c.grownTo.value_or(100));
    made.down("next case");
  }
}

TEST_F(DodiRerSweepSearchTest, ANoPushRecordIsUsedWithin48PointsOfOurIcons) {
  struct Case {
    double moved;
    const char* logged;
  };
  // The record holds [target, length], and the length moves along with the target: a record made
  // 48 points further left turns 300 into 348. At 49 points it is ignored, and with neither arrow
  // nor notch there is nothing to push toward.
  for (const Case c : {Case{48, "SWEEP the last push here found no length (fit 348.0) - the spacer stays at 348.0"},
                       Case{49, "SWEEP refused  Apple's chevron has no frame and there is no notch edge to push to"}}) {
    SCOPED_TRACE(c.moved);
    DodiRerSweep& made = searching();
    const double target = ownLeft();
    defaults().set("DodiRerManager.sweepNoPush.1440", platform::ValueArray{target - c.moved, 300.0});
    made.pushOut(target, made.stateForTesting().generation);
    // The decision is made inside pushOut(), so the line is there without advancing the clock.
    EXPECT_EQ(logged(c.logged), 1);
    made.down("next case");
  }
}

TEST_F(DodiRerSweepSearchTest, TheTenthPushGivesUp) {
  DodiRerSweep& made = searching();
  // The spacer never stands at this target, so every push shortens.
  made.item()->setLength(100000);
  // Starts at attempt 0 with a target of 20, far from where the spacer can stand.
  made.push(100000, 0, 20, made.stateForTesting().generation, std::nullopt, std::nullopt);
  ASSERT_TRUE(advanceUntilLogged("SWEEP refused  the push found no length that raises the chevron", 10));
  EXPECT_EQ(logged("SWEEP push 10 length "), 1);
  EXPECT_EQ(logged("SWEEP push 11 "), 0);
  // Giving up takes the length back to 0 rather than leaving the last one tried.
  EXPECT_EQ(made.item()->length(), 0);
  // 20, 40 ... 5120 taken off in turn.
  EXPECT_EQ(logged("SWEEP push 10 length " + DodiRerSweepText::number(100000 - 20 * (std::pow(2, 9) - 1))), 1);
}

TEST_F(DodiRerSweepSearchTest, APushThatRaisesTheArrowRemembersTheRoomForTheNextPush) {
  notchX = 800;
  DodiRerSweep& made = searching();
  made.item()->setLength(150);
  driver.runUntilIdle();
  // Taking the target from the spacer's own right edge makes it count as standing against our
  // icons.
  const double target = spacer().maxX();
  // The arrow's right edge touches the spacer's left edge, which is what a successful push looks
  // like.
  chevronOverride = [this] { return std::optional(platform::Rect::make(spacer().minX() - 30, 0, 30, 24)); };
  defaults().set("DodiRerManager.sweepNoPush.1440", platform::ValueArray{target, 150.0});
  made.push(150, 2, target, made.stateForTesting().generation, std::nullopt, std::nullopt);
  // A push that worked disproves the record saying that no length works, so the record is removed.
  EXPECT_FALSE(defaults().object("DodiRerManager.sweepNoPush.1440"));
  // The room is what remains between the notch and the spacer's left edge, stored under the screen
  // width. It outlasts down(), which is why the next push can use it.
  EXPECT_EQ(made.stateForTesting().fittedRooms.at(1440), target - 800 - 150);
  EXPECT_EQ(logged("SWEEP calibrated placement 335.0"), 1);
  made.down("next");

  // The next push toward the notch leaves the room found, not 46 pt.
  chevronOverride = [] { return std::optional<platform::Rect>(); };
  made.pushOut(target, made.stateForTesting().generation);
  // The length is target - 800 - room, and that comes back to the 150 that worked before.
  EXPECT_EQ(made.item()->length(), 150);
  EXPECT_EQ(logged("SWEEP no chevron yet - pushing toward the notch at 800.0  [no-push record [] own "), 1);
}

TEST_F(DodiRerSweepSearchTest, AKeptLengthThatPutsTheSpacerRightOfOurIconsIsSearchedAgainOncePerRun) {
  DodiRerSweep& made = searching();
  made.item()->setLength(50);
  driver.runUntilIdle();
  // The target lies 10 points left of the spacer's right edge, so the remembered length has pushed
  // the spacer over our icons.
  const double target = spacer().maxX() - 10;
  defaults().set("DodiRerManager.sweepNoPush.1440", platform::ValueArray{target, 50.0});
  // The look counter starts at 0, so 1 is reported as look 2.
  made.checkFit(50, "why", target, std::nullopt, 1, made.stateForTesting().generation);
  EXPECT_EQ(logged("SWEEP the fit 50.0 put the spacer right of our icons (look 2  spacer "), 1);
  EXPECT_EQ(logged("- the stored fit is stale here, searching the length again"), 1);
  EXPECT_TRUE(made.stateForTesting().staleFitSearched);
  EXPECT_FALSE(defaults().object("DodiRerManager.sweepNoPush.1440"));
  EXPECT_EQ(made.item()->length(), 0);

  // The new search took the length down to 0, so it is put back to bring about the same bad
  // landing a second time.
  made.item()->setLength(50);
  made.checkFit(50, "why", target, std::nullopt, 1, made.stateForTesting().generation);
  // staleFitSearched blocks another search in this run, so the step can only wait and look again.
  // Without it a stored length that keeps landing badly would be searched without end.
  EXPECT_EQ(logged("the stored fit is stale here"), 1);
  EXPECT_EQ(logged("SWEEP at the fit, not yet  look 2"), 1);
}

TEST_F(DodiRerSweepSearchTest, AKeptLengthLooksEightTimesThenGoesToTheOtherDisplays) {
  driver.addDisplay(platform::Rect::make(1440, 0, 1280, 800));
  driver.runUntilIdle();
  DodiRerSweep& made = searching();
  made.item()->setLength(50);
  driver.runUntilIdle();
  const double target = spacer().maxX();
  // Two items are still reported on the main bar, so no look can confirm that the length hid
  // anything.
  sweep->mainBarItemsLeft = [](double) { return std::optional<int>(2); };
  made.checkFit(400, "kept", target, std::nullopt, 0, made.stateForTesting().generation);
  // Looks are 0.4 s apart, and seven waits make 2.8 s.
  driver.advance(2.9);  // the eighth look is 2.8 s after the first
  EXPECT_EQ(logged("SWEEP at the fit, not yet  look "), 7) << "looks 1 to 7 wait";
  EXPECT_EQ(logged("SWEEP the fit hid nothing for sure (look 8  spacer "), 1);
  EXPECT_FALSE(made.item()->isVisible());
  // The sweep spacer is hidden first and gets 0.6 s to leave the bar before the far spacers are
  // seated.
  driver.advance(0.6);
  EXPECT_EQ(logged("SWEEP kept - the main bar has room; far spacers only, under 340.0 pt"), 1);
}

TEST_F(DodiRerSweepSearchTest, MenusThatMovedLeftSkipTheLooks) {
  DodiRerSweep& made = searching();
  made.item()->setLength(50);
  driver.runUntilIdle();
  notchX = 600;
  // The menus ended at 610 when the length was chosen and now end at 600. The main bar has gained
  // room, so waiting for more looks would tell nothing and the first one decides.
  made.checkFit(50, "kept", spacer().maxX(), 610, 0, made.stateForTesting().generation);
  EXPECT_EQ(logged("SWEEP the fit hid nothing for sure (look 1  spacer "), 1);
  EXPECT_EQ(logged("menus end 610.0 -> 600.0) - far spacers only"), 1);
  EXPECT_EQ(logged("SWEEP refused  kept"), 1) << "no other display to fill";
}

}  // namespace
