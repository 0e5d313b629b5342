/*
 * Drives the far spacers on a simulated bar: seating them, checking where they landed, refusing
 * them, and reacting when displays come or go. The fixture puts the sweep into the state a
 * finished fit leaves behind, so the tests enter at seatFar(), farUp(), farOnly() or
 * screensChanged() without running a search first. Outcomes are read from the log, from the items
 * themselves and from the counters settledAt and reSweeps. Time passes through the driver, and the
 * advances are tuned to 0.35 s per landing check and 0.6 s for the end of a run.
 */
#include "menu-bar/sweep/DodiRerSweep.h"

#include "menu-bar/sweep/DodiRerSweepPlan.h"
#include "menu-bar/sweep/DodiRerSweepText.h"
#include "platform/Screen.h"
#include "platform/StatusItem.h"
#include "platform/sim/Desktop.h"
#include "tests/menu-bar/sweep/SweepTestWorld.h"

#include <gtest/gtest.h>

namespace {

using sweeptest::SweepWorldTest;

// The sweep spacer already fitted at 335, just left of our icons, at length 0.
class DodiRerSweepFarTest : public SweepWorldTest {
 protected:
  // Writes the outcome of a fit straight into the stored position and the state. isSettling stays
  // true, so the far steps run as the tail of an unfinished run and its end shows up in settledAt.
  DodiRerSweep& fitted() {
    DodiRerSweep& made = makeSweep();
    defaults().set(positionKey(DodiRerSweep::kSweepBase), 335.0);
    made.item()->setVisible(true);
    made.stateForTesting().lastGood = 335;
    made.stateForTesting().isUp = true;
    made.stateForTesting().isSettling = true;
    driver.runUntilIdle();
    return made;
  }
  double sweepLeft() const { return sweep->item()->window()->frame().minX(); }
  // The system keeps far spacer 3 between the clock and Control Center under these names.
  void holdFarThree(int names) {
    // Holds the plain name and the numbered names .1 up to `names` at slot 5, so a spacer that
    // takes one of these fresh names is still held right of the sweep spacer.
    auto& slots = driver.desktop().bar().knownSlots();
    slots["DodiRerManager.sweepFar3"] = 5;
    for (int n = 1; n <= names; ++n) slots["DodiRerManager.sweepFar3." + std::to_string(n)] = 5;
  }
};

TEST_F(DodiRerSweepFarTest, ThePileEdgeAndTheMisplacedEdgeAreExact) {
  struct Case {
    const char* what;
    double left;  // far spacer 0's left edge; the sweep spacer's own left edge is added where `fromSweep`
    bool fromSweep;
    bool overflowed;
    bool misplaced;
  };
  // The pile edge is 1440 - 12 = 1428. A spacer at 1428 has overflowed, which is fine, while one
  // at 1427.9 is merely right of the sweep spacer and so misplaced. The tolerance against the
  // sweep spacer is half a point, inclusive.
  const Case cases[] = {
      {"at the pile edge", 1440 - 12, false, true, false},
      {"a hair inside the pile edge", 1440 - 12.1, false, false, true},
      {"half a point right of the sweep spacer", 0.5, true, false, false},
      {"more than half a point right of it", 0.6, true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The log keeps growing across the cases, so each case compares counts from before and after.
    const int overflowedBefore = logged("overflowed, not misplaced");
    const int misplacedBefore = logged("landed right of the sweep spacer");
    const int upBefore = logged("SWEEP far up  11 spacers for 0 other screen(s)");
    DodiRerSweep& made = fitted();
    std::vector<double> lengths(11, 0);
    lengths[0] = 50;
    made.seatFar(335, lengths, std::nullopt, made.stateForTesting().generation, nullptr);
    const double left = c.fromSweep ? sweepLeft() + c.left : c.left;
    platform::Window* window = made.stateForTesting().farItems[0]->window();
    // The window is moved by hand after seating and before the check at 0.35 s, so the check
    // judges exactly this left edge.
    window->setFrame(platform::Rect::make(left, window->frame().minY(), 50, window->frame().height()));
    driver.advance(0.35);
    EXPECT_EQ(logged("overflowed, not misplaced") - overflowedBefore, c.overflowed ? 1 : 0);
    EXPECT_EQ(logged("landed right of the sweep spacer") - misplacedBefore, c.misplaced ? 1 : 0);
    // A misplaced spacer holds back the "far up" line, because the seating is first tried again
    // under a fresh name.
    EXPECT_EQ(logged("SWEEP far up  11 spacers for 0 other screen(s)") - upBefore, c.misplaced ? 0 : 1);
    // Drops the pending retry, which would otherwise run on into the next case.
    made.down("next case");
    sweep.reset();
  }
}

TEST_F(DodiRerSweepFarTest, MisplacedSpacersTakeFreshNamesThenAreRefusedAndReSearchedAtMostOnceAMinute) {
  holdFarThree(8);
  DodiRerSweep& made = fitted();

  // One display: a refusal ends the run with the sweep spacer up and the far spacers down.
  made.farUp(made.stateForTesting().generation, nullptr);
  // The first check finds spacer 3 misplaced and renames it. The second check, 0.35 s later, finds
  // it misplaced again and refuses.
  driver.advance(0.35);
  EXPECT_EQ(logged("SWEEP far 1 spacer(s) landed right of the sweep spacer ("), 1);
  EXPECT_EQ(made.stateForTesting().farItems[3]->autosaveName(), "DodiRerManager.sweepFar3.1");
  driver.advance(0.35);
  EXPECT_EQ(logged("SWEEP far REFUSED - 1 far spacer(s) still right of the sweep spacer at [\""), 1);
  EXPECT_EQ(logged("after a fresh name; far spacers kept down"), 1);
  EXPECT_TRUE(std::ranges::none_of(made.stateForTesting().farItems, [](const auto& far) { return far->isVisible(); }));
  EXPECT_EQ(reSweeps, 0);
  driver.advance(0.6);
  EXPECT_EQ(settledAt.size(), 1u);
  EXPECT_TRUE(made.isUp());
  EXPECT_TRUE(made.item()->isVisible());

  // With another display the sweep is searched again, once a minute at most.
  driver.addDisplay(platform::Rect::make(1440, 0, 1280, 800));
  driver.runUntilIdle();
  const auto refuseAgain = [&] {
    // The earlier run has ended, so it is marked as under way again before the far step is
    // repeated.
    made.stateForTesting().isSettling = true;
    made.farUp(made.stateForTesting().generation, nullptr);
    driver.advance(0.75);  // two checks, 0.35 s apart
  };
  refuseAgain();
  EXPECT_EQ(logged("SWEEP far REFUSED with 1 other screen(s) - searching the sweep again once"), 1);
  EXPECT_EQ(reSweeps, 1);
  // The second refusal comes 59.75 s after the first one that searched again (0.05 + 59 + 0.70),
  // just inside the minute.
  driver.advance(59);
  refuseAgain();
  driver.advance(0.6);
  EXPECT_EQ(reSweeps, 1) << "a second refusal within 60 s ends the run";
  // The refusal that asked for a new search did not count as the end of a run; this one does.
  EXPECT_EQ(settledAt.size(), 2u);
  driver.advance(1);
  // This refusal comes about 62 s after the search at the start of the minute but only a few
  // seconds after the refused one, so a refusal that ends the run does not restart the minute.
  refuseAgain();
  EXPECT_EQ(reSweeps, 2);
}

TEST_F(DodiRerSweepFarTest, ADisplayChangeLooksThreeTimesThenSeatsAndSearchesAgainWhenStillMisplaced) {
  holdFarThree(1);
  DodiRerSweep& made = fitted();
  // While a run is settling, a display change is only noted for later, so the flag is cleared to
  // have it handled at once.
  made.stateForTesting().isSettling = false;
  driver.addDisplay(platform::Rect::make(1440, 0, 1280, 800));
  driver.runUntilIdle();
  made.screensChanged();
  EXPECT_EQ(logged("SWEEP screens changed  1 other screen(s)"), 1);
  EXPECT_TRUE(made.isSettling());
  // The looks together take exactly one second before the spacers are seated again.
  driver.advance(0.99);
  EXPECT_EQ(logged("SWEEP seating the far spacers"), 0);
  driver.advance(0.01);
  EXPECT_EQ(logged("SWEEP seating the far spacers; sweep spacer from "), 1);
  EXPECT_EQ(logged(", far off -/0 off "), 0) << "every far spacer has a window";
  // A hidden far spacer is listed as "off" with its left edge and its length, here 0.
  EXPECT_GE(
      logged("off " + DodiRerSweepText::number(made.stateForTesting().farItems[0]->window()->frame().minX()) + "/0"),
      1);

  // Covers both landing checks. Spacer 3 is held under its plain name and under .1, so the rename
  // in between does not help.
  driver.advance(0.75);
  EXPECT_EQ(logged("SWEEP far still right of the sweep spacer at [\"") , 1);
  EXPECT_EQ(logged("after a screen change - searching the sweep again"), 1);
  EXPECT_EQ(reSweeps, 1);
  EXPECT_FALSE(made.stateForTesting().farSeatAfterScreenChange);
}

TEST_F(DodiRerSweepFarTest, FarSpacersStillInPlaceAfterADisplayChangeAreKept) {
  DodiRerSweep& made = fitted();
  made.farUp(made.stateForTesting().generation, nullptr);
  // Long enough for the landing check at 0.35 s and the end of the run 0.6 s later.
  driver.advance(1);
  ASSERT_EQ(settledAt.size(), 1u);
  ASSERT_EQ(logged("SWEEP far up  11 spacers for 0 other screen(s)"), 1);
  // The long ones overflowed and are parked at the pile edge, the short ones lie on the arrow.
  EXPECT_EQ(made.stateForTesting().farItems[0]->window()->frame().minX(), 1440 - 12);
  const auto arrow = arrowFrame();
  ASSERT_TRUE(arrow);
  EXPECT_EQ(made.stateForTesting().farItems[10]->window()->frame().midX(), arrow->midX());
  EXPECT_TRUE(made.stateForTesting().farItems[10]->window()->isVisible());

  made.screensChanged();
  // Spacers found in place at the first look are neither hidden nor seated again, yet the run
  // still takes its closing 0.6 s.
  EXPECT_EQ(logged("SWEEP far spacers already in place - kept (0 look(s) waited)"), 1);
  driver.advance(0.6);
  EXPECT_EQ(settledAt.size(), 2u);
  EXPECT_FALSE(made.isSettling());
}

TEST_F(DodiRerSweepFarTest, WithoutAFitADisplayChangeTakesTheFarSpacersDown) {
  DodiRerSweep& made = fitted();
  made.stateForTesting().isSettling = false;
  // Without a last good placement there is nothing to seat the far spacers against, so they are
  // hidden instead.
  made.stateForTesting().lastGood.reset();
  made.stateForTesting().farItems[5]->setVisible(true);
  made.screensChanged();
  EXPECT_EQ(logged("SWEEP seating the far spacers; sweep spacer from "), 1);
  EXPECT_FALSE(made.stateForTesting().farItems[5]->isVisible());
  EXPECT_TRUE(settledAt.empty()) << "a shown far spacer is given 0.6 s to go";
  driver.advance(0.6);
  EXPECT_EQ(settledAt.size(), 1u);
}

TEST_F(DodiRerSweepFarTest, FarSpacersOnlyStayUnderTheirCap) {
  DodiRerSweep& made = fitted();
  // The sweep spacer itself goes down to length 0 here, yet the sweep still counts as up because
  // the far spacers do the work.
  made.farOnly(700, "the last push here found no length (fit 300.0)", made.stateForTesting().generation);
  EXPECT_EQ(logged("SWEEP the last push here found no length (fit 300.0) - the main bar has room; far spacers only, "
                   "under 700.0 pt"),
            1);
  EXPECT_FALSE(made.item()->isVisible());
  EXPECT_EQ(made.item()->length(), 0);
  EXPECT_EQ(made.farCap(), 700);
  EXPECT_TRUE(made.isUp());
  driver.advance(0.35);
  // Under 700 the two longest are left out and the rest fill the cap exactly: 320 + 160 + 80 + 40
  // + 5 * 20 = 700.
  const auto lengths = DodiRerSweepPlan::farLengths(700);
  double total = 0;
  for (std::size_t i = 0; i < made.stateForTesting().farItems.size(); ++i) {
    EXPECT_EQ(made.stateForTesting().farItems[i]->isVisible(), lengths[i] > 0) << i;
    EXPECT_EQ(made.stateForTesting().farItems[i]->length(), lengths[i]) << i;
    total += made.stateForTesting().farItems[i]->length();
  }
  EXPECT_EQ(total, 700);
  made.down("next");
  EXPECT_FALSE(made.farCap());
}

TEST_F(DodiRerSweepFarTest, TheRoomOnOtherDisplaysKeepsOurWidthAndStartsRightOfANotch) {
  DodiRerSweep& made = fitted();
  EXPECT_EQ(made.otherScreensRoom(1200), 0) << "one display";
  const auto plain = driver.addDisplay(platform::Rect::make(1440, 0, 1280, 800));
  const auto notched = driver.addDisplay(platform::Rect::make(2720, 0, 1512, 982));
  driver.setNotch(notched, 200, 37);
  driver.runUntilIdle();
  (void)plain;
  // 240 pt kept for our icons and what is right of them; the notched display starts after its notch.
  EXPECT_EQ(made.otherScreens().size(), 2u);
  // The plain display gives 1280 - 240 = 1040 and the notched one 756 - 100 - 240 = 416, so the
  // larger room wins. If the notch were ignored, the second display would win with 1512 - 240 =
  // 1272.
  EXPECT_EQ(made.otherScreensRoom(1200), std::max(1280.0 - 240, 1512.0 / 2 - 100 - 240));
}

}  // namespace
