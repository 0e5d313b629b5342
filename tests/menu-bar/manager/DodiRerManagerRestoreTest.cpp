// The launch restore of an armed hide, and the hold and re-hide around screen lock and sleep.

#include "tests/menu-bar/manager/ManagerTestWorld.h"

#include "menu-bar/cover/DodiRerCoverController.h"
#include "menu-bar/manager/HideReveal.h"
#include "menu-bar/manager/HideSettings.h"
#include "menu-bar/manager/LaunchRehide.h"
#include "menu-bar/manager/LockWait.h"
#include "menu-bar/own-icons/OwnIconArrangement.h"
#include "menu-bar/sweep/SweepStart.h"
#include "platform/Clock.h"
#include "platform/Value.h"

#include <gtest/gtest.h>

namespace {

using managertest::ManagerWorldTest;

class RestoreTest : public ManagerWorldTest {
 protected:
  static void arm(bool armed) { defaults().set(HideSettings::kArmedKey, platform::Value(armed)); }

  // Every own button stacked on the first one, so none looks placed.
  void stackOwnIcons(Manager& made, std::function<bool()> stacked) {
    made.hooks.coverOwnIconButtons = [this, &made, stacked] {
      auto buttons = ownButtons(made);
      if (stacked() && buttons.size() >= 2) buttons[1].frame = buttons[0].frame;
      return buttons;
    };
  }

  int attempts(int number) const { return logged("LAUNCH re-hide attempt " + std::to_string(number) + " "); }

  int gaveUpNotices() const {
    int count = 0;
    for (const auto& notice : notices) count += notice.kind == HideNotice::Kind::launchRestoreGaveUp ? 1 : 0;
    return count;
  }
};

TEST_F(RestoreTest, NothingHappensWhenDisarmedOrAlreadyHidden) {
  Manager& made = makeManager();
  made.launchRehide().restore(0, 0);
  driver.runUntilIdle();
  EXPECT_EQ(logged("LAUNCH"), 0);
  EXPECT_FALSE(made.launchRehide().running());

  arm(true);
  made.hideReveal().setCollapsedForTesting(true);
  made.launchRehide().restore(0, 0);
  driver.runUntilIdle();
  EXPECT_EQ(logged("LAUNCH"), 0);
  EXPECT_FALSE(made.launchRehide().running());
  EXPECT_FALSE(made.pileReading().readThisRun());
}

TEST_F(RestoreTest, AnArmedHideComesBackAtStartUpWithOneAttempt) {
  arm(true);
  Manager& made = makeManager();
  driver.advance(1.29);
  EXPECT_EQ(logged("LAUNCH"), 0);
  driver.advance(0.01);
  EXPECT_TRUE(made.collapsed());
  EXPECT_EQ(logged("LAUNCH re-hide attempt 1  tightWanted false  inFlight false  revealDropPending false"), 1);
  driver.advance(3);
  EXPECT_EQ(attempts(2), 0);
  EXPECT_FALSE(made.launchRehide().running());
  EXPECT_TRUE(made.pileReading().readThisRun());  // one overflow read before the first attempt on 27
  EXPECT_TRUE(notices.empty());
}

TEST_F(RestoreTest, LockedScreenWritesOneLineHoweverOftenAsked) {
  arm(true);
  driver.setScreenLocked(true);
  Manager& made = makeManager();
  for (int i = 0; i < 3; ++i) made.launchRehide().restore(0, 0);
  driver.advance(3);
  EXPECT_EQ(logged("LAUNCH re-hide waits - the screen is locked"), 1);
  EXPECT_EQ(logged("LAUNCH re-hide attempt"), 0);
  EXPECT_TRUE(made.lockWait().hideWaitsForUnlock());
  EXPECT_FALSE(made.launchRehide().running());
  EXPECT_FALSE(made.collapsed());
}

TEST_F(RestoreTest, IconsNeverPlacedGoOnAfterFifteenSeconds) {
  arm(true);
  Manager& made = makeManager();
  stackOwnIcons(made, [] { return true; });
  made.launchRehide().restore(0, 0);
  EXPECT_EQ(logged("LAUNCH re-hide waits - our icons are not placed yet: Quorvel on the ‹ control"), 1);
  EXPECT_TRUE(made.launchRehide().running());
  made.launchRehide().restore(0, 0);  // a second fresh start while one runs changes nothing
  driver.advance(14.9);
  EXPECT_EQ(logged("LAUNCH re-hide waits"), 1);
  EXPECT_EQ(logged("LAUNCH re-hide attempt"), 0);
  driver.advance(0.1);
  // Written again by the pass that follows the overflow read, which keeps the wait count.
  EXPECT_GE(logged("LAUNCH our icons placed after 15.0 s"), 1);
  EXPECT_EQ(logged("LAUNCH our icons placed after"), logged("LAUNCH our icons placed after 15.0 s"));
  EXPECT_EQ(attempts(1), 1);
}

TEST_F(RestoreTest, IconsPlacedAfterThreeWaitsReportOneAndAHalfSeconds) {
  arm(true);
  Manager& made = makeManager();
  const platform::Date start = platform::Clock::now();
  stackOwnIcons(made, [start] { return platform::Clock::now() - start < 1.4; });
  made.launchRehide().restore(0, 0);
  driver.advance(3);
  EXPECT_GE(logged("LAUNCH our icons placed after 1.5 s"), 1);
  EXPECT_EQ(logged("LAUNCH our icons placed after"), logged("LAUNCH our icons placed after 1.5 s"));
  EXPECT_EQ(attempts(1), 1);
  EXPECT_TRUE(made.collapsed());
}

TEST_F(RestoreTest, OwnIconsUnplacedNamesStacksAndTheLeftEdge) {
  Manager& made = makeManager();
  const auto real = ownButtons(made);
  ASSERT_EQ(real.size(), 2u);
  EXPECT_EQ(made.ownIconArrangement().ownIconsUnplaced(), std::nullopt);

  const auto frame = [](double minX, double width) { return platform::Rect{{minX, 0}, {width, 33}}; };
  struct Case {
    const char* why;
    platform::Rect first;
    platform::Rect second;
    bool sameButton;
    std::optional<std::string> expected;
  };
  const Case cases[] = {
      {"apart", frame(900, 24), frame(930, 24), false, std::nullopt},
      {"2 pt of overlap is not a stack", frame(900, 24), frame(922, 24), false, std::nullopt},
      {"2.5 pt of overlap is", frame(900, 24), frame(921.5, 24), false, "Quorvel on the ‹ control"},
      {"one button listed twice is not stacked on itself", frame(900, 24), frame(900, 24), true, std::nullopt},
      {"within 0.5 pt of the screen's left edge", frame(0.5, 24), frame(930, 24), false,
       "Quorvel at the screen's left edge"},
      {"both at the edge and stacked", frame(0, 24), frame(0, 24), false,
       "Quorvel at the screen's left edge, Quorvel on the ‹ control, the ‹ control at the screen's left edge"},
  };
  for (const Case& c : cases) {
    made.hooks.coverOwnIconButtons = [&] {
      auto buttons = real;
      buttons[0].frame = c.first;
      buttons[1].frame = c.second;
      if (c.sameButton) buttons[1].button = buttons[0].button;
      return buttons;
    };
    EXPECT_EQ(made.ownIconArrangement().ownIconsUnplaced(), c.expected) << c.why;
  }
  made.hooks.coverOwnIconButtons = nullptr;
  EXPECT_EQ(made.ownIconArrangement().ownIconsUnplaced(), std::nullopt);
}

TEST_F(RestoreTest, SixRefusalsRaiseOneNoticeAndOneLateRetryPerProcess) {
  arm(true);
  Manager& made = makeManager();
  made.hideReveal().setRevealDropPendingForTesting(true);  // every hide answers false, quietly
  made.launchRehide().restore(0, 0);
  driver.advance(0.8 * 5 - 0.01);
  EXPECT_EQ(attempts(5), 1);
  EXPECT_EQ(attempts(6), 0);
  driver.advance(0.01);
  for (int n = 1; n <= 6; ++n) EXPECT_EQ(attempts(n), 1) << n;
  EXPECT_EQ(gaveUpNotices(), 1);
  ASSERT_FALSE(notices.empty());
  EXPECT_EQ(notices.back().attempts, 6);
  EXPECT_TRUE(made.hideReveal().unhiddenByRefusal());
  EXPECT_TRUE(made.launchRehide().lateRetryDone());
  EXPECT_FALSE(made.launchRehide().running());

  // The late retry starts a second run 30 s later; its give-up schedules no further retry.
  driver.advance(29.9);
  EXPECT_EQ(attempts(1), 1);
  driver.advance(0.1 + 0.8 * 5);
  EXPECT_EQ(attempts(1), 2);
  EXPECT_EQ(attempts(6), 2);
  driver.advance(120);
  EXPECT_EQ(attempts(1), 2);
}

TEST_F(RestoreTest, NoGiveUpNoticeWhenTheSixthRefusalRaisedItsOwn) {
  arm(true);
  driver.setReduceTransparency(true);  // the plain cover refuses to fill the bar
  Manager& made = makeManager();
  made.launchRehide().restore(0, 0);
  driver.advance(0.8 * 5);
  EXPECT_EQ(attempts(6), 1);
  EXPECT_FALSE(made.collapsed());
  EXPECT_EQ(gaveUpNotices(), 0);
  ASSERT_EQ(notices.size(), 1u);  // the sixth hide, not revalidating, says why itself
  EXPECT_EQ(notices.front().kind, HideNotice::Kind::coverRefused);
  EXPECT_TRUE(made.hideReveal().unhiddenByRefusal());
}

TEST_F(RestoreTest, DisarmingBetweenAttemptsEndsTheRun) {
  arm(true);
  Manager& made = makeManager();
  made.hideReveal().setRevealDropPendingForTesting(true);
  made.launchRehide().restore(0, 0);
  driver.advance(0.8);
  EXPECT_EQ(attempts(2), 1);
  arm(false);
  driver.advance(10);
  EXPECT_EQ(attempts(3), 0);
  EXPECT_FALSE(made.launchRehide().running());
  EXPECT_FALSE(made.hideReveal().unhiddenByRefusal());
  EXPECT_TRUE(notices.empty());
}

TEST_F(RestoreTest, DisarmingWhileAPackedAttemptIsInFlightEndsTheRunAtItsCompletion) {
  arm(true);
  defaults().set(HideSettings::kTightSpacingKey, platform::Value(true));
  driver.grant(sim::Permission::screenRecording);
  driver.setReduceTransparency(true);  // the plain fall-back refuses too
  packedScript().showTight = [](const TightCoverInputs&, bool, auto done) {
    done(std::unexpected(TightCoverGap::compose("refused for the test")));
  };
  Manager& made = makeManager();
  made.pileReading().markReadThisRun();  // the first read of the overflow is behind us
  made.launchRehide().restore(0, 0);
  EXPECT_EQ(logged("LAUNCH re-hide attempt 1  tightWanted true  inFlight false  revealDropPending false"), 1);
  ASSERT_TRUE(made.sweepStart().tightInFlight());
  arm(false);
  driver.advance(0.1);
  EXPECT_FALSE(made.launchRehide().running());  // no retry is pending
  driver.advance(10);
  EXPECT_EQ(attempts(2), 0);
  EXPECT_TRUE(notices.empty());
}

TEST_F(RestoreTest, BelowTwentySevenTheOverflowIsNotReadFirst) {
  arm(true);
  useMacOS(26);
  Manager& made = makeManager();
  made.launchRehide().restore(0, 0);
  driver.advance(6);
  EXPECT_FALSE(made.pileReading().readThisRun());
  EXPECT_EQ(attempts(1), 1);
}

// --- Lock and sleep ---

TEST_F(RestoreTest, BelowTwentySevenNothingIsHeldOrReHidden) {
  useMacOS(26);
  arm(true);
  Manager& made = makeManager();
  driver.setScreenLocked(true);
  EXPECT_FALSE(made.lockWait().coverWorkWaitsWhileLocked("replan"));
  EXPECT_FALSE(made.lockWait().coverWaitsForUnlock());
  driver.setScreenLocked(false);
  made.hideReveal().setUnhiddenByRefusal(true);
  made.lockWait().rehideAfterLockOrSleep("wake");
  driver.advance(3);
  EXPECT_EQ(logged("HOLD"), 0);
  EXPECT_EQ(logged("REHIDE"), 0);
}

TEST_F(RestoreTest, HeldCoverWorkWritesOneLinePerLockedPeriod) {
  Manager& made = makeManager();
  EXPECT_FALSE(made.lockWait().coverWorkWaitsWhileLocked("replan"));  // unlocked: nothing waits
  driver.setScreenLocked(true);
  EXPECT_TRUE(made.lockWait().coverWorkWaitsWhileLocked("replan"));
  EXPECT_TRUE(made.lockWait().coverWorkWaitsWhileLocked("refreshPixels"));
  EXPECT_TRUE(made.lockWait().coverWorkWaitsWhileLocked("tight retry"));
  EXPECT_EQ(logged("HOLD replan waits - the screen is locked"), 1);
  EXPECT_EQ(logged("HOLD"), 1);
  EXPECT_TRUE(made.lockWait().coverWaitsForUnlock());
}

TEST_F(RestoreTest, UnlockReplansAShownCoverOnceAfterHeldWork) {
  arm(true);
  Manager& made = makeManager();
  driver.advance(2);
  ASSERT_TRUE(made.collapsed());
  ASSERT_TRUE(made.cover && made.cover->shownRegion().has_value());

  // An unlock without held work re-plans nothing.
  driver.setScreenLocked(true);
  driver.setScreenLocked(false);
  driver.advance(2);
  EXPECT_EQ(logged("REPLAN after unlock"), 0);

  driver.setScreenLocked(true);
  ASSERT_TRUE(made.lockWait().coverWorkWaitsWhileLocked("replan"));
  made.hideReveal().retries().setFallbackRetriesForTesting(2);
  driver.setScreenLocked(false);
  driver.runUntilIdle();
  EXPECT_EQ(logged("REPLAN after unlock"), 0);
  driver.advance(1.49);
  EXPECT_EQ(logged("REPLAN after unlock"), 0);
  driver.advance(0.01);
  EXPECT_EQ(logged("REPLAN after unlock - held while the screen was locked"), 1);
  EXPECT_EQ(made.hideReveal().retries().fallbackRetries(), 0);
  EXPECT_FALSE(made.lockWait().coverWaitsForUnlock());
  made.lockWait().replanAfterUnlock();  // a late second notice finds nothing held
  driver.advance(2);
  EXPECT_EQ(logged("REPLAN after unlock"), 1);
}

TEST_F(RestoreTest, ALockThatOutlastsTheUnlockNoticeKeepsWaiting) {
  Manager& made = makeManager();
  driver.setScreenLocked(true);
  ASSERT_TRUE(made.lockWait().coverWorkWaitsWhileLocked("refreshPixels"));
  made.lockWait().replanAfterUnlock();  // the screen is locked again by the time it runs
  driver.advance(2);
  EXPECT_TRUE(made.lockWait().coverWaitsForUnlock());
}

TEST_F(RestoreTest, WakeReHidesARefusedHideAfterOneAndAHalfSeconds) {
  Manager& made = makeManager();
  driver.advance(2);  // past the start-up's own restore
  arm(true);
  made.hideReveal().setUnhiddenByRefusal(true);
  driver.sleepAndWake();
  driver.runUntilIdle();
  driver.advance(1.49);
  EXPECT_EQ(logged("REHIDE after wake"), 0);
  driver.advance(0.01);
  EXPECT_EQ(logged("REHIDE after wake"), 1);
  driver.advance(3);
  EXPECT_EQ(attempts(1), 1);
  EXPECT_TRUE(made.collapsed());
}

TEST_F(RestoreTest, WakeWithNeitherFlagOrDisarmedWithinTheDelayDoesNothing) {
  Manager& made = makeManager();
  driver.advance(2);
  arm(true);
  driver.sleepAndWake();
  driver.advance(3);
  EXPECT_EQ(logged("REHIDE"), 0);

  made.hideReveal().setUnhiddenByRefusal(true);
  driver.sleepAndWake();
  driver.advance(1);
  arm(false);
  driver.advance(1);
  EXPECT_EQ(logged("REHIDE"), 0);
  EXPECT_EQ(logged("LAUNCH re-hide attempt"), 0);
}

TEST_F(RestoreTest, ALockedLaunchHidesAfterTheUnlock) {
  arm(true);
  driver.setScreenLocked(true);
  Manager& made = makeManager();
  driver.advance(2);
  EXPECT_EQ(logged("LAUNCH re-hide waits - the screen is locked"), 1);
  ASSERT_TRUE(made.lockWait().hideWaitsForUnlock());
  driver.setScreenLocked(false);
  driver.advance(1.5);
  EXPECT_EQ(logged("REHIDE after unlock"), 1);
  EXPECT_FALSE(made.lockWait().hideWaitsForUnlock());
  driver.advance(3);
  EXPECT_TRUE(made.collapsed());
  EXPECT_EQ(attempts(1), 1);
}

}  // namespace
