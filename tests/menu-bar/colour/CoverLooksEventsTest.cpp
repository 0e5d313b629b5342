/*
 * Plays the events after which macOS may have changed its bar (a click, an application coming to
 * the front, Control Center closing) and checks that the cover looks at the colours again. They
 * all depend on the set of displays under a grey bar: while it is empty nothing is looked at, and
 * otherwise an event queues a burst of two looks. The last tests cover the queries for Control
 * Center's window and for the owner of the menus.
 */
#include "tests/menu-bar/colour/CoverLooksWorld.h"

#include "menu-bar/colour/BarColourLooks.h"
#include "menu-bar/colour/ControlCenterWatch.h"
#include "menu-bar/cover/BarLookup.h"
#include "platform/Clock.h"
#include "platform/MainQueue.h"
#include "platform/ProcessInfo.h"
#include "platform/Timer.h"
#include "platform/sim/BarWorld.h"
#include "platform/sim/ShellWorld.h"

namespace {

using covertest::CoverLooksWorldTest;
using DisplayID = DodiRerCoverController::DisplayID;

class CoverLooksEventsTest : public CoverLooksWorldTest {};

TEST_F(CoverLooksEventsTest, AClickLooksOnlyAtTheGreyDisplaysAndASecondClickReplacesTheBurst) {
  cover.colourLooks().lookAfterClickWithGreyUp();
  EXPECT_EQ(linesWith("MIRROR"), 0);
  EXPECT_TRUE(cover.colourLooks().pendingLooks().empty());

  // The ids go in as 3, 1 and are logged as [1, 3], so the log text does not depend on their
  // order.
  cover.colourLooks().setBarOverWallpaper({3, 1});
  cover.colourLooks().lookAfterClickWithGreyUp();
  EXPECT_EQ(linesWith("MIRROR a click with macOS's grey bar up on [1, 3] - looking again"), 1) << log();
  ASSERT_EQ(cover.colourLooks().pendingLooks().size(), 2u);
  // A copy of the list, because the second click replaces the list itself and the cancelled looks
  // could no longer be reached through it.
  const auto first = cover.colourLooks().pendingLooks();
  driver.advance(0.2);
  cover.colourLooks().lookAfterClickWithGreyUp();
  for (const auto& item : first) EXPECT_TRUE(item->isCancelled());
  EXPECT_EQ(cover.colourLooks().pendingLooks().size(), 2u);
}

TEST_F(CoverLooksEventsTest, AnActivationWithGreyUpExtendsARunningWatchOrStartsOne) {
  addSide();
  cover.hooks.canPhotograph = [] { return false; };
  cover.colourLooks().setBarOverWallpaper({2});
  // The grey watch is given half an hour, so it cannot run out during the test.
  cover.colourLooks().setGreyWatchEndsForTesting(platform::Clock::now() + 1800);
  cover.watchCopyColours(1);
  ASSERT_TRUE(cover.colourLooks().colourWatch());
  // Display 2 starts at 2, the count at which copyAction answers with a stop. The activation must
  // empty the counts, so the display gets its tries back.
  cover.colourLooks().setColourReshootsForTesting({{2, 2}});
  const int ticks = cover.colourLooks().colourWatchTicks();
  cover.lookAfterActivation();
  EXPECT_EQ(linesWith("MIRROR app activation with macOS's grey bar up on [2] - looking again"), 1) << log();
  EXPECT_TRUE(cover.colourLooks().colourReshoots().empty());
  EXPECT_GE(cover.colourLooks().colourWatchEnds(), platform::Clock::now() + 4);
  // The clock has not moved since the count was read, so the extra tick comes from the activation
  // itself and not from the timer.
  EXPECT_EQ(cover.colourLooks().colourWatchTicks(), ticks + 1) << "a pass at once";
  EXPECT_EQ(cover.colourLooks().pendingLooks().size(), 2u);

  // The same event with no watch running has to start one, with a hard end 180 s away that limits
  // how long it can be prolonged.
  cover.colourLooks().stopColourWatchForTesting();
  cover.colourLooks().setColourReshootsForTesting({{2, 1}});
  cover.lookAfterActivation();
  EXPECT_TRUE(cover.colourLooks().colourWatch()) << "idle: started for 4 s";
  EXPECT_NEAR(cover.colourLooks().colourWatchHardEnd(), platform::Clock::now() + 180, 0.01);
  EXPECT_TRUE(cover.colourLooks().colourReshoots().empty());
}

TEST_F(CoverLooksEventsTest, ControlCenterClosingWithGreyUpLooksOnceAndThePollStopsWithTheGrey) {
  addSide();
  // Trust comes first, because without it the window query reports no window even for an open
  // panel.
  driver.setAccessibilityTrusted(true);
  driver.setControlCenterOpen(true);
  cover.colourLooks().setBarOverWallpaper({2});
  ASSERT_TRUE(cover.colourLooks().controlCenter().isPolling());
  driver.advance(1.1);
  EXPECT_TRUE(cover.colourLooks().controlCenter().panelOpen()) << "an open panel is seen without any look";
  EXPECT_EQ(linesWith("Control Center"), 0);
  driver.setControlCenterOpen(false);
  // Closing is noticed by the poll and not by an event, so time has to pass before the look is
  // logged.
  driver.advance(2);
  EXPECT_FALSE(cover.colourLooks().controlCenter().panelOpen());
  EXPECT_EQ(linesWith("MIRROR Control Center's panel closed with macOS's grey bar up on [2] - looking again"), 1)
      << log();
  EXPECT_EQ(cover.colourLooks().pendingLooks().size(), 2u);

  driver.setControlCenterOpen(true);
  driver.advance(1);
  ASSERT_TRUE(cover.colourLooks().controlCenter().panelOpen());
  // Removing the last grey display stops the poll and also forgets the open panel. Otherwise the
  // next poll could take the old state for a panel that has just closed.
  cover.colourLooks().setBarOverWallpaper({});
  EXPECT_FALSE(cover.colourLooks().controlCenter().isPolling());
  EXPECT_FALSE(cover.colourLooks().controlCenter().panelOpen());
  cover.colourLooks().setBarOverWallpaper({2});
  EXPECT_TRUE(cover.colourLooks().controlCenter().isPolling()) << "a fresh poll";
}

TEST_F(CoverLooksEventsTest, AControlCenterQueryThatTimesOutCountsAsNoWindow) {
  driver.setAccessibilityTrusted(true);
  driver.setControlCenterOpen(true);
  EXPECT_TRUE(ControlCenterWatch::hasWindow(sim::BarWorld::kControlCenterPid));
  // The answer now takes longer than the query is willing to wait. A slow Control Center therefore
  // reads as closed, and so does missing trust, checked last with the delay removed.
  driver.setAXHostDelay(sim::BarWorld::kControlCenterPid, 1.0);
  EXPECT_FALSE(ControlCenterWatch::hasWindow(sim::BarWorld::kControlCenterPid));
  driver.setAXHostDelay(sim::BarWorld::kControlCenterPid, std::nullopt);
  driver.setAccessibilityTrusted(false);
  EXPECT_FALSE(ControlCenterWatch::hasWindow(sim::BarWorld::kControlCenterPid));
}

TEST_F(CoverLooksEventsTest, TheMenusOwnerIsAnotherProcessThanOurs) {
  const pid_t busy = driver.launchApp("Busy", 1);
  driver.activateApp(busy);
  EXPECT_EQ(BarLookup::menusOwnerPID(), busy);
  const auto own = static_cast<pid_t>(platform::ProcessInfo::processIdentifier());
  // With our own process as the owner, the lookup falls back to the frontmost application, which
  // is still the one launched above.
  sim::ShellWorld::shared().menuBarOwner = own;
  EXPECT_EQ(BarLookup::menusOwnerPID(), busy) << "we own the bar: the frontmost application";
  // The shell world is shared, so the override is removed before another test can see it.
  sim::ShellWorld::shared().menuBarOwner.reset();
}

}  // namespace
