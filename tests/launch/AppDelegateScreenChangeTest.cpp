// The delegate's reaction to a changed set of screens and to its own icons moving: what it tells
// the hide manager, at once and on its two timers.

#include "tests/launch/AppDelegateFixture.h"

#include "launch/overflow/OverflowWatch.h"
#include "launch/own-icons/OwnIconRehome.h"
#include "launch/screens/ScreenChanges.h"
#include "menu-bar/cover/DodiRerCoverController.h"
#include "menu-bar/manager/DodiRerManagerController.h"
#include "menu-bar/manager/HideReveal.h"
#include "menu-bar/sweep/DodiRerSweep.h"
#include "menu-bar/sweep/SweepDriver.h"
#include "platform/Clock.h"
#include "platform/NotificationCenter.h"
#include "platform/Screen.h"
#include "platform/Timer.h"
#include "platform/Workspace.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace testsupport {
namespace {

using platform::Rect;

// Shares the starting state of the screen tests, which then judge the delegate by counted log
// lines and by the manager's state.
class AppDelegateScreenChangeTest : public AppDelegateTest {
 protected:
  // Quorvel on macOS 27 with diagnostics on, the icons hidden, the sweep down.
  DodiRerManagerController& hiddenOn27() {
    // The system version, the notch and the diagnostics file are all set before launch(), so the
    // launch itself already runs under them.
    driver.setOSVersion(27);
    driver.setNotch(1, 180, 33);
    // The file is empty; its presence alone turns the diagnostics on, and the tests count lines in
    // the log they write.
    writeFile("Library/Logs/Quorvel-diag/ON", "");
    launch();
    // Past the launch's placement, which would hide a hidden bar again over its new arrangement.
    driver.advance(1);
    DodiRerManagerController& manager = *delegate->dodiRerManager();
    // Hiding the icons and lowering the sweep is the state in which the 2.5 s step has something
    // to do: it raises a sweep that it finds down.
    manager.hideReveal().setCollapsedForTesting(true);
    manager.sweepDriver().spacer()->down("test");
    return manager;
  }
  // Gives a count, not a yes or no, so tests can tell one run from two. Within these tests it
  // hides the logged() used by the launch tests.
  int logged(const std::string& fragment) const {
    return occurrences(readFile(home() + "/Library/Logs/Quorvel-diag/cover.log"), fragment);
  }
};

TEST_F(AppDelegateScreenChangeTest, AChangedSignatureSettlesTheManagerAndArmsBothTimersFromTheLastChange) {
  DodiRerManagerController& manager = hiddenOn27();

  const auto side = driver.addDisplay(Rect::make(1440, 0, 1280, 800), 2, "Side");
  // Advancing by zero lets the queued notification be handled without moving the clock, so the
  // time of the change equals now exactly.
  driver.advance(0);
  EXPECT_EQ(logged("SCREENS changed  "), 1);
  EXPECT_DOUBLE_EQ(delegate->screenChanges().lastRealChange(), platform::Clock::now());
  EXPECT_DOUBLE_EQ(manager.screensSettleAt, platform::Clock::now() + 3);

  // A second change 0.2 s later: one run of each timer, timed from it.
  driver.advance(0.2);
  driver.removeDisplay(side);
  driver.advance(0);
  EXPECT_EQ(logged("SCREENS changed  "), 2);
  // The 3 serves as a marker that the re-plan clears to 0. A timer left over from the first change
  // would fire 0.15 s after the second and clear it too early.
  manager.hideReveal().retries().setFallbackRetriesForTesting(3);
  driver.advance(0.34);
  EXPECT_EQ(manager.hideReveal().retries().fallbackRetries(), 3);
  driver.advance(0.02);
  EXPECT_EQ(manager.hideReveal().retries().fallbackRetries(), 0) << "the 0.35 s re-plan starts the packed retries afresh";

  driver.advance(2.12);  // 2.48 s after the last change
  EXPECT_EQ(logged("SWEEP screens changed with the sweep down - raising it"), 0);
  // This reaches 2.52 s after the last change, just past the 2.5 s step. A timer kept from the
  // first change would have fired at 2.3 s and failed the check before.
  driver.advance(0.04);
  EXPECT_EQ(logged("SWEEP screens changed with the sweep down - raising it"), 1);
  driver.advance(5);
  EXPECT_EQ(logged("SWEEP screens changed with the sweep down - raising it"), 1);
}

TEST_F(AppDelegateScreenChangeTest, TheSameScreensAgainChangeNothing) {
  DodiRerManagerController& manager = hiddenOn27();
  const platform::Date settle = manager.screensSettleAt;

  platform::NotificationCenter::shared().post(platform::kDidChangeScreenParametersNotification);
  // Five seconds outlast both the 0.35 s and the 2.5 s delay, so a timer armed by mistake would
  // have shown itself.
  driver.advance(5);

  EXPECT_EQ(logged("SCREENS changed"), 0);
  EXPECT_EQ(manager.screensSettleAt, settle);
  EXPECT_EQ(delegate->screenChanges().coverReplanTimer(), nullptr);
  EXPECT_EQ(logged("SWEEP screens changed"), 0);
}

TEST_F(AppDelegateScreenChangeTest, ThePlacementLowersARaisedSweepWhileOurIconsMove) {
  DodiRerManagerController& manager = hiddenOn27();
  // The shared setup leaves the sweep down, so it is marked as up here to give the placement
  // something to lower.
  manager.sweepDriver().spacer()->stateForTesting().isUp = true;

  delegate->applyDodiRerPlacement();

  EXPECT_EQ(logged("SWEEP down  reason own icons moving"), 1);
  EXPECT_FALSE(manager.sweepDriver().spacer()->isUp());
}

// The steps of a screen change, counted: a burst of three changes 0.1 s apart.
struct ScreenChangeSteps {
  int pins = 0;
  int overflowChecks = 0;
  // Read from the retry marker, which shows that the step ran but not how often, hence no count.
  bool replanned = false;  // the 0.35 s step ran
  int sweeps = 0;          // the 2.5 s step ran
  // Compares all four members, so one EXPECT_EQ checks a whole row.
  friend bool operator==(const ScreenChangeSteps&, const ScreenChangeSteps&) = default;
};

struct ScreenChangeCase {
  const char* testWords;  // the diagnostics folder's TEST_SCREENS
  // "noreplan" takes away the pin made at the 0.35 s step, 7 down to 6, and the 2.5 s step as
  // well, but leaves the overflow check running.
  ScreenChangeSteps expected;
};

class ScreenChangeStepsTest : public AppDelegateScreenChangeTest,
                              public ::testing::WithParamInterface<ScreenChangeCase> {
 protected:
  // Adds, moves and removes one display, then samples the counters around both delays. The caller
  // must have hidden the bar with the sweep down, as hiddenOn27() does.
  ScreenChangeSteps burstOfThreeChanges(DodiRerManagerController& manager) {
    // The cover is made before the burst so that the changes find one to pin.
    manager.ensureCover();
    // Only the checks the changes ask for.
    delegate->overflowWatch().stopPolling();
    // Checks made before the burst are subtracted at the end.
    const int checksBefore = delegate->overflowWatch().checksForTesting();
    const auto side = driver.addDisplay(Rect::make(1440, 0, 1280, 800), 2, "Side");
    // Each change is delivered before the next is made, so the delegate sees three separate
    // changes and not one combined result.
    driver.advance(0);
    driver.advance(0.1);
    // The move alone counts as a change, so a screen's position is part of the signature.
    driver.moveDisplay(side, platform::Point{1440, 100});
    driver.advance(0);
    driver.advance(0.1);
    driver.removeDisplay(side);
    driver.advance(0);
    EXPECT_EQ(logged("SCREENS changed  "), 3);
    EXPECT_GE(logged("SCREENS changed  " + AppDelegate::screenSignature()), 1);
    // With the display gone the screens match those from before the burst. The removal was still a
    // change, because the comparison is with the last signature and not the first.
    EXPECT_EQ(delegate->screenChanges().lastSignature(), AppDelegate::screenSignature());

    manager.hideReveal().retries().setFallbackRetriesForTesting(3);
    // Timers left from the first two changes would fire 0.15 s and 0.25 s after the third, so a
    // marker still at 3 shows that both were replaced.
    driver.advance(0.34);
    EXPECT_EQ(manager.hideReveal().retries().fallbackRetries(), 3)
        << "nothing re-planned before 0.35 s after the last change";
    // The overflow check is also put off to the end of the burst, not made at the changes
    // themselves.
    EXPECT_EQ(delegate->overflowWatch().checksForTesting(), checksBefore);
    driver.advance(0.02);
    ScreenChangeSteps steps;
    steps.replanned = manager.hideReveal().retries().fallbackRetries() == 0;
    driver.advance(2.12);  // 2.48 s after the last change
    EXPECT_EQ(logged("SWEEP screens changed"), 0);
    // The long wait gives a repeated step time to show up in the counts below.
    driver.advance(10);
    // These lines report a cover that was not pinned, so this counts attempts and not successes.
    steps.pins = logged("PIN cover not pinned - panel ");
    steps.overflowChecks = delegate->overflowWatch().checksForTesting() - checksBefore;
    steps.sweeps = logged("SWEEP screens changed with the sweep down - raising it");
    return steps;
  }
};

TEST_P(ScreenChangeStepsTest, ABurstGivesOneOfEachStepUnlessItsTestSwitchIsSet) {
  // The switches are written before hiddenOn27() launches the delegate. Empty words write no file,
  // which makes that row the plain case.
  if (*GetParam().testWords) writeFile("Library/Logs/Quorvel-diag/TEST_SCREENS", GetParam().testWords);
  DodiRerManagerController& manager = hiddenOn27();
  EXPECT_EQ(burstOfThreeChanges(manager), GetParam().expected);
}

// Pins: at once and on the next turn for each of the three changes, then at the 0.35 s step.
INSTANTIATE_TEST_SUITE_P(Switches, ScreenChangeStepsTest,
                         ::testing::Values(ScreenChangeCase{"", {7, 1, true, 1}},
                                           ScreenChangeCase{"nopin", {0, 1, true, 1}},
                                           ScreenChangeCase{"nooverflow", {7, 0, true, 1}},
                                           ScreenChangeCase{"noreplan", {6, 1, false, 0}},
                                           ScreenChangeCase{"nopin, nooverflow noreplan", {0, 0, false, 0}}));

TEST_F(AppDelegateScreenChangeTest, TheCoverIsPinnedOnlyWhileTheBarIsHiddenUnderIt) {
  DodiRerManagerController& manager = hiddenOn27();
  manager.ensureCover();
  manager.hideReveal().setCollapsedForTesting(false);
  driver.addDisplay(Rect::make(1440, 0, 1280, 800), 2, "Side");
  driver.advance(5);
  EXPECT_EQ(logged("PIN "), 0);
  // The change itself is still noticed and logged; just the pinning is left out while the bar is
  // shown.
  EXPECT_EQ(logged("SCREENS changed  "), 1);
}

TEST_F(AppDelegateScreenChangeTest, AChangeDuringARehomeRunAbandonsIt) {
  hiddenOn27();
  const auto side = driver.addDisplay(Rect::make(1440, 0, 1280, 800), 2, "Side");
  driver.advance(0);
  // The first change finds no run and must leave the flag clear, so the flag seen later comes from
  // the removal.
  EXPECT_FALSE(delegate->rehome().abandoned()) << "no run under way";

  delegate->rehome().setRunningForTesting(true);
  driver.removeDisplay(side);
  driver.advance(0);
  EXPECT_TRUE(delegate->rehome().abandoned());
}

TEST_F(AppDelegateScreenChangeTest, AnActivationOneSecondAfterAChangeReplansTwoSecondsLater) {
  // The change's own re-plans are switched off, so that only the activation's shows.
  writeFile("Library/Logs/Quorvel-diag/TEST_SCREENS", "noreplan");
  driver.setDarkMode(true);
  DodiRerManagerController& manager = hiddenOn27();
  // The bar is shown for a moment to obtain inputs and put up a cover with them, then hidden again
  // so that a re-plan has a cover to work on.
  manager.hideReveal().setCollapsedForTesting(false);
  const auto inputs = manager.hideReveal().coverPlanInputs();
  ASSERT_TRUE(inputs);
  ASSERT_TRUE(manager.ensureCover().show(*inputs).asShown());
  manager.hideReveal().setCollapsedForTesting(true);
  driver.runUntilIdle();
  DodiRerCoverController& cover = *manager.cover;

  driver.addDisplay(Rect::make(1440, 0, 1280, 800), 2, "Side");
  driver.advance(0);
  const platform::Date changedAt = platform::Clock::now();
  driver.advance(1);
  // Emptying the last inputs turns them into a marker: they come back when the cover is planned
  // again.
  cover.lastInputsForTesting().reset();
  platform::NotificationCenter::shared().post(platform::Workspace::kDidActivateApplicationNotification);
  EXPECT_TRUE(delegate->screenChanges().activationReplanHeld());
  EXPECT_EQ(logged("WHY app activation held until the screens settle (1.0 s after a screen change)"), 1);
  driver.advance(0.5);
  // This comes 1.5 s after the change, while the first activation is still held, and it must not
  // push the re-plan later.
  platform::NotificationCenter::shared().post(platform::Workspace::kDidActivateApplicationNotification);
  EXPECT_EQ(logged("WHY app activation held"), 1) << "a second activation meanwhile adds nothing";

  // 1.5 s have passed, so this advances 1.49 s and stops at 2.99 s. The next step of 0.02 s goes
  // to 3.01 s, across the moment the screens settle.
  driver.advance(changedAt + 3 - platform::Clock::now() - 0.01);
  EXPECT_TRUE(delegate->screenChanges().activationReplanHeld()) << "still held just before the screens settle";
  // Cleared once more right before the deadline, so inputs left by anything earlier cannot pass
  // for the held re-plan.
  cover.lastInputsForTesting().reset();
  driver.advance(0.02);
  EXPECT_TRUE(cover.lastInputs()) << "re-planned 3 s after the change";
  EXPECT_FALSE(delegate->screenChanges().activationReplanHeld());
}

}  // namespace
}  // namespace testsupport
