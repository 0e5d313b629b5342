/*
 * Runs the sweep from up() to its end on a simulated bar: reading our icons until they stand
 * still, seating the spacer attempt by attempt, then settling the length and raising the far
 * spacers. Each run carries a generation number, and a step scheduled under an older number is
 * dropped, which is how down() cancels work. What a run learns is kept in two places, the state of
 * the object and the defaults, keyed by screen width. The tests also pin down how a refusal, a
 * rename and a display change in the middle of a run are handled.
 */
#include "menu-bar/sweep/DodiRerSweep.h"

#include "platform/StatusItem.h"
#include "platform/sim/Desktop.h"
#include "tests/menu-bar/sweep/SweepTestWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using sweeptest::SweepWorldTest;

class DodiRerSweepTest : public SweepWorldTest {
 protected:
  // Other applications' icons left of ours; enough of them and the bar shows its arrow.
  pid_t crowd(int count) {
    // The bar is laid out before the caller reads the arrow or the item positions.
    const pid_t app = driver.launchApp("Crowd", count);
    driver.runUntilIdle();
    return app;
  }
};

TEST_F(DodiRerSweepTest, ARunSeatsTheSpacerAgainstOurIconsAndSweepsTheCrowdIntoThePile) {
  const pid_t app = crowd(40);
  ASSERT_TRUE(arrowFrame());
  // Crowd's rightmost icon sits at 332, just beyond our usage icon's 330.
  auto& bar = driver.desktop().bar();
  // The slot is set directly on the simulated item, so the bar must be marked dirty to lay itself
  // out again.
  bar.item(driver.itemsOf(app).front())->position = 332;
  bar.markDirty();
  DodiRerSweep& made = makeSweep();
  // A start is 10 further left than the last good placement, so the first attempt is at 325.
  made.stateForTesting().lastGood = 315;
  made.up();
  EXPECT_TRUE(made.isSettling());
  // The run passes through these stages in order: the length settles, the far spacers come up, and
  // 0.6 s later the run reports its end.
  ASSERT_TRUE(advanceUntilLogged("SWEEP settled  spacer", 30));
  ASSERT_TRUE(advanceUntilLogged("SWEEP far up  11 spacers for 0 other screen(s)", 5));
  driver.advance(0.6);

  EXPECT_EQ(settledAt.size(), 1u);
  EXPECT_TRUE(made.isUp());
  EXPECT_FALSE(made.isSettling());
  EXPECT_FALSE(made.lastRunRefused());
  // 325 lands among our icons, 335 left of Crowd's icon at 332, and their middle fits.
  EXPECT_EQ(made.stateForTesting().attempts, 3);
  EXPECT_EQ(made.stateForTesting().rightOf, 325);
  EXPECT_EQ(made.stateForTesting().leftOf, 335);
  EXPECT_EQ(made.stateForTesting().lastGood, 330);
  EXPECT_EQ(logged("SWEEP attempt 3 placement 330.0 landed "), 1);
  EXPECT_EQ(logged("SWEEP up requested"), 1);
  EXPECT_EQ(logged("SWEEP calibrated placement "), 1);

  // The spacer stands against our icons and everything of Crowd's is in the pile.
  const platform::Rect spacer = made.item()->window()->frame();
  // Uses the same 4 points that count as a fit during seating.
  EXPECT_NEAR(spacer.maxX(), ownLeft(), 4);
  for (const auto id : driver.itemsOf(app)) EXPECT_EQ(spotOf(id), sim::ItemSpot::pile);
  ASSERT_TRUE(arrowFrame());
  // One point of slack lets the arrow touch the spacer.
  EXPECT_LE(arrowFrame()->maxX(), spacer.minX() + 1);

  // The fit is remembered for screens of this width as [target, placement].
  const auto found = defaults().array("DodiRerManager.sweepFound.1440");
  ASSERT_TRUE(found);
  EXPECT_EQ((*found)[0].doubleValue(), ownLeft());
  EXPECT_EQ((*found)[1].doubleValue(), made.stateForTesting().lastGood);
}

TEST_F(DodiRerSweepTest, UpDuringARunAndDownWhileDownStayQuiet) {
  crowd(40);
  DodiRerSweep& made = makeSweep();
  made.up();
  const int generation = made.stateForTesting().generation;
  // A second request during a run does nothing. A new generation here would drop the steps of the
  // run under way.
  made.up();
  EXPECT_EQ(made.stateForTesting().generation, generation);
  EXPECT_EQ(logged("SWEEP up requested"), 1);

  made.down("reveal");
  EXPECT_EQ(logged("SWEEP down  reason reveal"), 1);
  EXPECT_FALSE(made.item()->isVisible());
  made.down("again");
  // Both calls raise the generation, although the second one changes nothing visible and logs
  // nothing. Any steps still pending are therefore cancelled even when the sweep is already down.
  EXPECT_EQ(made.stateForTesting().generation, generation + 2);
  EXPECT_EQ(logged("SWEEP down  reason again"), 0);
  // Far longer than the wait before the first attempt, so a step that had survived would have
  // logged by now.
  driver.advance(20);
  EXPECT_EQ(logged("SWEEP attempt"), 0) << "the pending steps were dropped";
  EXPECT_TRUE(settledAt.empty());
}

TEST_F(DodiRerSweepTest, AnOpenPileIsClosedAndOurIconsAreFirstReadSixTenthsLater) {
  pileOpen = true;
  DodiRerSweep& made = makeSweep();
  made.up();
  EXPECT_EQ(logged("SWEEP Apple's pile was open - closed it first"), 1);
  // Closing the pile moves icons, so a position read before the 0.6 s are over could be out of
  // date.
  driver.advance(0.59);
  EXPECT_EQ(ownReads, 0);
  driver.advance(0.01);
  EXPECT_EQ(ownReads, 1);
}

TEST_F(DodiRerSweepTest, OurIconsStandStillWithinHalfAPoint) {
  struct Case {
    double drift;
    int attemptsAfterTheSecondRead;
  };
  for (const Case c : {Case{0.5, 1}, Case{0.6, 0}}) {
    SCOPED_TRACE(c.drift);
    double x = 1000;
    // Each read reports the icons `drift` further right, so two neighbouring reads differ by
    // exactly that amount.
    ownMinXOverride = [&x, &c]() -> std::optional<double> {
      const double now = x;
      x += c.drift;
      return now;
    };
    DodiRerSweep& made = makeSweep();
    made.up();
    // The second read comes 0.3 s after the first. A drift of 0.5 is accepted and the first
    // attempt starts at once; 0.6 means reading again.
    driver.advance(0.3);
    EXPECT_EQ(made.stateForTesting().attempts, c.attemptsAfterTheSecondRead);
    made.down("next case");
  }
}

TEST_F(DodiRerSweepTest, OurIconsRefuseWithoutAFrameOrWhenTheyKeepMoving) {
  ownMinXOverride = [] { return std::optional<double>(); };
  DodiRerSweep& made = makeSweep();
  made.up();
  // A missing frame refuses inside up() itself, with no clock advance.
  EXPECT_EQ(logged("SWEEP refused  our own icons have no frame"), 1);
  EXPECT_TRUE(made.lastRunRefused());
  EXPECT_FALSE(made.isSettling());
  EXPECT_EQ(settledAt.size(), 1u);
  // A refusal goes through down(), so the spacers are hidden in the same way as for a reveal.
  EXPECT_EQ(logged("SWEEP down  reason refused"), 1);

  double x = 1000;
  ownMinXOverride = [&x]() -> std::optional<double> { return x += 0.6; };
  // Starting a new run clears the refusal of the one before.
  made.up();
  EXPECT_FALSE(made.lastRunRefused());
  // The tenth re-read falls at 3.0 s, so nothing may be refused just before it.
  driver.advance(2.99);  // ten re-reads, 0.3 s apart
  EXPECT_EQ(logged("SWEEP refused  our own icons kept moving"), 0);
  driver.advance(0.01);
  EXPECT_EQ(logged("SWEEP refused  our own icons kept moving"), 1);
  EXPECT_EQ(settledAt.size(), 2u);
}

TEST_F(DodiRerSweepTest, OnlyALandingMoreThanFourPointsLeftSetsTheLeftBound) {
  // No memory: the first placement is 560, and with no crowd the spacer lands against our icons.
  struct Case {
    double offset;
    std::optional<double> leftOf;
  };
  for (const Case c : {Case{4.0, std::nullopt}, Case{4.1, 560.0}}) {
    SCOPED_TRACE(c.offset);
    // Moves the target right of our icons while the spacer still lands against them, so the
    // landing is `offset` points left of the target.
    targetOffset = c.offset;
    DodiRerSweep& made = makeSweep();
    made.up();
    // Covers the second read of our icons at 0.3 s and the landing check 0.35 s later.
    driver.advance(0.65);
    EXPECT_EQ(made.stateForTesting().history.size(), 1u);
    // At 4.0 the landing is a fit and sets no bound. At 4.1 placement 560 is known to be too far
    // left and becomes the left bound.
    EXPECT_EQ(made.stateForTesting().leftOf, c.leftOf);
    EXPECT_FALSE(made.stateForTesting().rightOf);
    made.down("next case");
    sweep.reset();
    // The bar's slot and the remembered fit must both go, or the next case would start from 560 +
    // 10 instead of 560.
    driver.desktop().bar().knownSlots().clear();
    defaults().remove("DodiRerManager.sweepFound.1440");
  }
}

TEST_F(DodiRerSweepTest, ASpacerWithoutAWindowLeavesTheBoundsAloneAndIsRefused) {
  DodiRerSweep& made = makeSweep();
  made.up();
  made.stateForTesting().history = {900};  // a run starts empty; an earlier landing shows that this one adds nothing
  // Taking the item off the system bar leaves the spacer with no window to read a landing from.
  platform::StatusBar::system().removeStatusItem(*made.item());
  driver.advance(0.65);
  EXPECT_EQ(logged("SWEEP attempt 1 placement 560.0 landed NONE target "), 1);
  EXPECT_EQ(logged("SWEEP refused  the spacer reported no slot"), 1);
  // A missing landing must not enter the history, where it could later be mistaken for a spacer
  // that moved or got stuck.
  EXPECT_EQ(made.stateForTesting().history, std::vector<double>{900});
  EXPECT_FALSE(made.stateForTesting().leftOf);
  EXPECT_FALSE(made.stateForTesting().rightOf);
  EXPECT_TRUE(made.lastRunRefused());
}

TEST_F(DodiRerSweepTest, AStuckSpacerTakesAFreshNameOncePerRunAndThenJumps) {
  crowd(14);
  // The system knows both names' slots: far left, whatever is written.
  auto& slots = driver.desktop().bar().knownSlots();
  slots["DodiRerManager.sweep"] = 1000;
  slots["DodiRerManager.sweep.1"] = 1000;
  DodiRerSweep& made = makeSweep();
  // Leads to a first placement of 710. Four landings in the same spot then trigger the rename.
  made.stateForTesting().lastGood = 700;
  made.up();
  ASSERT_TRUE(advanceUntilLogged("SWEEP renamed DodiRerManager.sweep.1 - macOS held the old name's slot", 10));
  EXPECT_TRUE(made.stateForTesting().renamedThisRun);
  // The landings and bounds belong to the old name's slot and would mislead the search under the
  // new name, so they are cleared.
  EXPECT_TRUE(made.stateForTesting().history.empty());
  EXPECT_FALSE(made.stateForTesting().leftOf);
  EXPECT_FALSE(made.stateForTesting().rightOf);
  EXPECT_EQ(made.item()->autosaveName(), "DodiRerManager.sweep.1");

  // Seated from the screen's memory (none: 560), not from the last fit's 710.
  driver.advance(0.36);
  EXPECT_EQ(logged("placement 560.0 landed"), 1);

  // Stuck again: no second name; the stuck rule jumps toward our own slot at 330 instead.
  ASSERT_TRUE(advanceUntilLogged("SWEEP refused  ", 30));
  EXPECT_EQ(logged("SWEEP renamed"), 1);
  // Under the new name the attempts are 560, 550, 540 and 530, all landing in the same spot. The
  // fourth equal landing would rename again, but that is used up, so the stuck rule jumps half-way
  // to our slot.
  EXPECT_EQ(logged("placement 430.0 landed"), 1) << "ceil((530 + 330) / 2)";
  EXPECT_TRUE(made.lastRunRefused());
  EXPECT_EQ(settledAt.size(), 1u);
}

TEST_F(DodiRerSweepTest, ASpacerHeldAFewPointsLeftOfOurIconsStandsAgainstTheArrow) {
  crowd(14);
  // Held just left of our icons; the target is 10 pt further right, where the arrow would be.
  driver.desktop().bar().knownSlots()["DodiRerManager.sweep"] = 335;
  targetOffset = 10;
  DodiRerSweep& made = makeSweep();
  made.up();
  ASSERT_TRUE(advanceUntilLogged("SWEEP nothing to sweep  spacer against Apple's arrow 10.0 pt from our icons", 10));
  EXPECT_TRUE(made.isUp());
  // Four equal landings 10 points left of the target are read as the arrow being in the way, which
  // counts as success rather than as a stuck spacer.
  EXPECT_EQ(made.stateForTesting().attempts, 4);
  ASSERT_TRUE(made.stateForTesting().lastGood);
  EXPECT_GT(shields, 0);
  // With nothing to sweep on the main bar, the run still goes on to the far spacers.
  ASSERT_TRUE(advanceUntilLogged("SWEEP far up", 2));
  driver.advance(0.6);
  EXPECT_EQ(settledAt.size(), 1u);
  EXPECT_FALSE(made.isSettling());
}

TEST_F(DodiRerSweepTest, FortyAttemptsWithoutAFitAreRefused) {
  // A bar wide enough for everyone; the spacer walks right one item per attempt and never gets there.
  driver.resizeDisplay(1, {4000, 900});
  crowd(70);
  DodiRerSweep& made = makeSweep();
  // The start is 1040 and each attempt goes 10 lower, so attempt 40 is at 650 and still among the
  // crowd. Every landing is a new one, so the stuck rule does not cut in before the limit.
  made.stateForTesting().lastGood = 1030;  // the crowd holds the places from 340 to 1030
  made.up();
  ASSERT_TRUE(advanceUntilLogged("SWEEP refused  no slot against our icons after 40 attempts", 30)) << log();
  EXPECT_EQ(made.stateForTesting().attempts, 40);
  EXPECT_TRUE(made.lastRunRefused());
  // A refused run leaves no spacer standing on the bar.
  EXPECT_FALSE(made.item()->isVisible());
  EXPECT_EQ(settledAt.size(), 1u);
}

TEST_F(DodiRerSweepTest, ScreensOfOneWidthShareTheFitMemory) {
  const auto second = driver.addDisplay(platform::Rect::make(1440, 0, 1440, 800));
  const auto wider = driver.addDisplay(platform::Rect::make(2880, 0, 1512, 982));
  driver.runUntilIdle();
  DodiRerSweep& made = makeSweep();
  const double target = ownLeft();
  EXPECT_EQ(made.screenKey(), 1440);
  made.remember(640, target);

  made.item()->setLength(10);
  made.item()->setVisible(true);
  struct Case {
    std::uint32_t display;
    int key;
    double start;
  };
  // The second display is also 1440 wide and starts from the remembered 640 + 10. The wider one
  // has no record under 1512 and falls back to 560.
  for (const Case c : {Case{second, 1440, 650}, Case{wider, 1512, 560}}) {
    driver.setActiveBarDisplay(c.display);
    driver.runUntilIdle();
    EXPECT_EQ(made.screenKey(), c.key);
    EXPECT_EQ(made.startPlacement(std::nullopt, target), c.start);
  }
}

TEST_F(DodiRerSweepTest, StoredValuesThatAreNotFiniteNumberPairsCountAsAbsent) {
  DodiRerSweep& made = makeSweep();
  const double target = ownLeft();
  const std::string key = "DodiRerManager.sweepFound.1440";
  // Covers a value that is no array, arrays that are too short and too long, an infinite number,
  // and text in place of a number. The default start of 560 shows that each was ignored.
  const std::vector<platform::Value> bad{
      platform::Value("640"),
      platform::Value(platform::ValueArray{target}),
      platform::Value(platform::ValueArray{target, 640.0, 1.0}),
      platform::Value(platform::ValueArray{target, std::numeric_limits<double>::infinity()}),
      platform::Value(platform::ValueArray{target, "640"}),
  };
  for (const auto& value : bad) {
    defaults().set(key, value);
    EXPECT_EQ(made.startPlacement(std::nullopt, target), 560);
  }
  // An integer is as good as a floating point number, giving 640 + 10.
  defaults().set(key, platform::ValueArray{target, std::int64_t{640}});
  EXPECT_EQ(made.startPlacement(std::nullopt, target), 650);

  // Slots follow the same rule: a NaN or text entry is left out of the map instead of being read
  // as 0.
  defaults().set(positionKey("Tarnfold.notes"), std::nan(""));
  defaults().set(positionKey("Tarnfold.apps"), "610");
  const auto slots = DodiRerSweep::readSlots();
  EXPECT_FALSE(slots.contains("Tarnfold.notes"));
  EXPECT_FALSE(slots.contains("Tarnfold.apps"));
  EXPECT_EQ(slots.at("Tarnfold.usage"), 330);
  // The slots come out as bare positions. An empty set of names keeps them all, while a given set
  // keeps just the slots it names.
  EXPECT_EQ(DodiRerSweep::floorSlots(slots, {}), (std::vector<double>{260, 330}));
  EXPECT_EQ(DodiRerSweep::floorSlots(slots, {"Tarnfold.hub"}), (std::vector<double>{260}));
}

TEST_F(DodiRerSweepTest, ChangedOwnSlotsAreLoggedOncePerChange) {
  DodiRerSweep& made = makeSweep();
  // The snapshot is the baseline for the comparison, so the first call finds nothing new.
  made.stateForTesting().slotSnapshot = DodiRerSweep::readSlots();
  made.noteSlotChanges();
  EXPECT_EQ(logged("SWEEP own slot changed"), 0);
  defaults().set(positionKey("Tarnfold.usage"), 335.0);
  defaults().remove(positionKey("Tarnfold.hub"));
  defaults().set(positionKey("Tarnfold.notes"), 400.0);
  made.noteSlotChanges();
  // A removed, an added and a changed slot share one line, ordered by name, with "none" for the
  // missing side.
  EXPECT_EQ(logged("SWEEP own slot changed: Tarnfold.hub 260.0 -> none, Tarnfold.notes none -> 400.0, "
                   "Tarnfold.usage 330.0 -> 335.0"),
            1);
  // Reporting also updates the snapshot, so the same change is not logged again.
  made.noteSlotChanges();
  EXPECT_EQ(logged("SWEEP own slot changed"), 1);
}

TEST_F(DodiRerSweepTest, ADisplayChangeDuringARunIsTakenUpThreeTenthsAfterItEnds) {
  crowd(40);
  driver.addDisplay(platform::Rect::make(1440, 0, 1280, 800));
  driver.runUntilIdle();
  DodiRerSweep& made = makeSweep();
  made.up();
  ASSERT_TRUE(advanceUntilLogged("SWEEP far up", 30));
  // The far spacers were seated before this change, so they must be seated again.
  made.screensChanged();
  EXPECT_EQ(logged("SWEEP screens changed while settling  1 other screen(s) - far spacers seated again when it settles"),
            1);
  EXPECT_TRUE(made.stateForTesting().screensChangedWhileSettling);
  driver.advance(0.6);
  ASSERT_EQ(settledAt.size(), 1u);
  const double ended = settledAt.front();
  EXPECT_FALSE(made.stateForTesting().screensChangedWhileSettling);
  driver.advance(ended + 0.28 - platform::Clock::now());
  // The two spaces in the text tell the handled change apart from the earlier "while settling"
  // line.
  EXPECT_EQ(logged("SWEEP screens changed  1 other screen(s)"), 0);
  // 0.28 + 0.03 s passes the 0.3 s mark after the end of the run, and the handled change opens a
  // run of its own.
  driver.advance(0.03);
  EXPECT_EQ(logged("SWEEP screens changed  1 other screen(s)"), 1);
  EXPECT_TRUE(made.isSettling());
}

TEST_F(DodiRerSweepTest, ADisplayChangeBeforeTheFarSpacersAreSeatedIsNotTakenUpTwice) {
  crowd(40);
  driver.addDisplay(platform::Rect::make(1440, 0, 1280, 800));
  driver.runUntilIdle();
  DodiRerSweep& made = makeSweep();
  made.up();
  // At this point the placement is found but the far spacers are not seated yet, so they will
  // already be seated for the new displays.
  ASSERT_TRUE(advanceUntilLogged("SWEEP calibrated", 30));
  made.screensChanged();
  ASSERT_TRUE(advanceUntilLogged("SWEEP far seated after the screen change - not seated a second time", 10));
  // Well past the 0.6 s end and the 0.3 s delay, so a second handling would have shown itself.
  driver.advance(2);
  EXPECT_EQ(settledAt.size(), 1u);
  EXPECT_EQ(logged("SWEEP screens changed  "), 0);
}

}  // namespace
