// Readings of the system's overflow on the virtual clock: the open overflow's listing, the
// read under the packed cover, the census after an opening, and one reading at a time.

#include "tests/menu-bar/manager/ManagerTestWorld.h"

#include "menu-bar/census/BarItemCache.h"
#include "menu-bar/cover/DodiRerCoverController.h"
#include "menu-bar/list/ListMemory.h"
#include "menu-bar/packed/PackedCover.h"
#include "menu-bar/pile/DodiRerAppleOverflow.h"
#include "menu-bar/pile/PileKey.h"
#include "menu-bar/pile/PileMemory.h"
#include "menu-bar/pile/PileRoom.h"
#include "menu-bar/sweep/DodiRerSweep.h"
#include "menu-bar/sweep/SweepDriver.h"
#include "platform/Clock.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>
#include <sstream>

namespace {

using managertest::ManagerWorldTest;
using ::testing::IsEmpty;

class PileReadTest : public ManagerWorldTest {
 protected:
  // Moves the virtual clock in small steps, letting every census that walks meanwhile end.
  void runFor(platform::TimeInterval seconds) {
    constexpr platform::TimeInterval kStep = 0.01;
    for (platform::TimeInterval passed = 0; passed < seconds - 1e-9; passed += kStep) {
      driver.advance(kStep);
      driver.runUntilIdle();
    }
  }

  static std::set<std::string> pileKeys(const Manager& manager) {
    std::set<std::string> keys;
    for (const auto& item : manager.barCache().items()) keys.insert(PileKey::of(item));
    return keys;
  }

  // Presses the system's overflow control as a reader would.
  static void pressOverflowControl() {
    const auto agent = DodiRerAppleOverflow::agentPID();
    ASSERT_TRUE(agent.has_value());
    const auto control = DodiRerAppleOverflow::control(*agent);
    ASSERT_TRUE(control.has_value());
    ASSERT_TRUE(control->element.perform("AXPress").has_value());
  }

  // The first line of the log matching `pattern`, or nothing.
  std::optional<std::string> lineMatching(const std::string& pattern) const {
    const std::regex wanted(pattern);
    std::istringstream lines(log());
    for (std::string line; std::getline(lines, line);) {
      if (std::regex_search(line, wanted)) return line;
    }
    return std::nullopt;
  }
};

TEST_F(PileReadTest, WithoutAnArrowTheReadEndsQuietlyAndOneReadingRunsAtATime) {
  Manager& manager = makeManager();
  driver.runUntilIdle();
  int thenCalls = 0;
  bool runningDuringThen = true;
  manager.pileReading().readApplePile("a hide was pressed", false, false, [&] {
    ++thenCalls;
    runningDuringThen = manager.pileReading().running();
  });
  EXPECT_TRUE(manager.pileReading().running());
  EXPECT_TRUE(manager.pileReading().readThisRun());

  // Meanwhile a second reading does not start: its continuation runs at once.
  int secondCalls = 0;
  manager.pileReading().readApplePile("again", false, false, [&] { ++secondCalls; });
  EXPECT_EQ(secondCalls, 1);
  manager.pileReading().noteLooksFull(true);
  manager.pileReading().readPileMakingRoom([&] { ++secondCalls; });
  EXPECT_EQ(secondCalls, 2);
  EXPECT_FALSE(manager.pileReading().looksFull());

  const platform::Date stampBefore = manager.barCache().stamp();
  runFor(1);
  EXPECT_EQ(thenCalls, 1);
  EXPECT_FALSE(runningDuringThen);
  EXPECT_FALSE(manager.pileReading().running());
  EXPECT_GT(manager.barCache().stamp(), stampBefore);  // the census still ran
  EXPECT_EQ(logged("PILE read"), 0);
}

TEST_F(PileReadTest, AReadingWhoseManagerIsGoneBeforeItStartsCallsNothing) {
  makeManager();
  int thenCalls = 0;
  manager->pileReading().readApplePile("before the launch's hide", false, false, [&] { ++thenCalls; });
  manager.reset();
  runFor(1);
  EXPECT_EQ(thenCalls, 0);
}

// Once past its first step a reading keeps the manager alive: released while the census walks
// or while the open listing is awaited, the reading still runs to its line and its continuation,
// and the manager ends after.
TEST_F(PileReadTest, AReadingPastItsFirstStepRunsToItsEndThoughTheManagerIsReleased) {
  for (const platform::TimeInterval releasedAfter : {0.0, 0.15}) {
    SCOPED_TRACE(releasedAfter);
    makeManager();
    for (int i = 0; i < 24; ++i) driver.launchApp("Crowd" + std::to_string(i), 2);
    driver.runUntilIdle();
    manager->refreshCache();
    ASSERT_TRUE(manager->pileMemory().arrowOpens());
    const int linesBefore = logged("PILE read (a hide was pressed)");
    int thenCalls = 0;
    manager->pileReading().readApplePile("a hide was pressed", true, true, [&] { ++thenCalls; });
    driver.advance(0.001);  // the first step: the census is walking
    if (releasedAfter > 0) runFor(releasedAfter);  // the open listing is awaited
    const std::weak_ptr<Manager> released = manager;
    manager.reset();
    ASSERT_FALSE(released.expired()) << "the reading holds it";
    runFor(3);
    EXPECT_EQ(thenCalls, 1);
    EXPECT_EQ(logged("PILE read (a hide was pressed)"), linesBefore + 1);
    EXPECT_TRUE(released.expired()) << "let go once the reading ended";
  }
}

TEST_F(PileReadTest, TheOpenListingSettlesOnTwoEqualCountsOrGivesUpAfterAboutOneAndAHalfSeconds) {
  Manager& manager = makeManager();
  // Many applications, so every icon has a key of its own.
  for (int i = 0; i < 24; ++i) driver.launchApp("Crowd" + std::to_string(i), 2);
  driver.runUntilIdle();
  manager.refreshCache();
  ASSERT_TRUE(manager.pileMemory().arrowOpens());
  const auto closedKeys = pileKeys(manager);

  // The icons of the open overflow appear in the next census and stay: settled at the second.
  pressOverflowControl();
  platform::Date started = platform::Clock::now();
  std::optional<platform::TimeInterval> took;
  manager.pileReading().waitForOpenPileListing(closedKeys, [&] { took = platform::Clock::now() - started; });
  runFor(2);
  ASSERT_TRUE(took.has_value());
  EXPECT_NEAR(*took, 0.2, 0.015);
  const auto openKeys = pileKeys(manager);
  EXPECT_GT(openKeys.size(), closedKeys.size());

  // Nothing new: the wait tests its limit before each pause and ends a little after 1.5 s.
  started = platform::Clock::now();
  took.reset();
  manager.pileReading().waitForOpenPileListing(openKeys, [&] { took = platform::Clock::now() - started; });
  runFor(3);
  ASSERT_TRUE(took.has_value());
  EXPECT_GE(*took, 1.5 - 1e-6);
  EXPECT_LT(*took, 1.65);

  // A second press closes the overflow: its icons leave the census again.
  pressOverflowControl();
  manager.refreshCache();
  EXPECT_EQ(pileKeys(manager), closedKeys);
}

TEST_F(PileReadTest, UnderTheCoverWithoutAnArrowOneStepIsWrittenAndNothingOpened) {
  Manager& manager = makeManager();
  driver.runUntilIdle();
  ASSERT_TRUE(manager.sweepDriver().spacer());
  // A shown packed cover, as a packed hide leaves it, with the sweep standing.
  manager.hideReveal().setCollapsedForTesting(true);
  DodiRerCoverController& cover = manager.ensureCover();
  cover.shownRegionForTesting() = CoverRegion{400, 900, 33};
  cover.packed().stateForTesting().emplace();
  manager.sweepDriver().spacer()->stateForTesting().isUp = true;
  manager.listMemory().setCoveredKeysForTesting({"z"});

  int thenCalls = 0;
  manager.pileReading().readPileUnderCover("Apple's pile may not show every icon", [&] {
    ++thenCalls;
    EXPECT_FALSE(manager.pileReading().running());
  });
  runFor(2);
  EXPECT_EQ(thenCalls, 1);
  EXPECT_FALSE(manager.sweepDriver().spacer()->isUp());  // lowered, and left down for the continuation
  EXPECT_EQ(logged("SWEEP down  reason reading what is hidden"), 1);
  EXPECT_EQ(logged("PILE under the cover, sweep down: arrow false "), 1);
  EXPECT_EQ(logged("PILE under the cover, our icons shrunk"), 0);
  EXPECT_EQ(logged("PILE read under the cover (Apple's pile may not show every icon) in 500 ms, "
                   "Apple's pile not opened: \n"),
            1)
      << log();
  EXPECT_EQ(manager.listMemory().coveredKeys(), std::vector<std::string>{"z"});
  EXPECT_FALSE(manager.pileReading().mayHoldMore());
}

TEST_F(PileReadTest, UnderTheCoverItFallsBackToTheOpenReadWithoutAPackedCover) {
  Manager& manager = makeManager();
  driver.runUntilIdle();
  int thenCalls = 0;
  manager.pileReading().readPileUnderCover("an app started since the last read", [&] { ++thenCalls; });
  EXPECT_TRUE(manager.pileReading().running());  // the open read runs instead
  runFor(1);
  EXPECT_EQ(thenCalls, 1);
  EXPECT_EQ(logged("PILE under the cover"), 0);
}

TEST_F(PileReadTest, AnOpeningIsFollowedByOneCensusSixTenthsOfASecondLater) {
  Manager& manager = makeManager();
  runFor(3);  // the manager's deferred starts are done
  const platform::Date before = manager.barCache().stamp();
  manager.pileReading().learnPileSoon();
  runFor(0.59);
  EXPECT_EQ(manager.barCache().stamp(), before);
  runFor(0.02);
  EXPECT_GT(manager.barCache().stamp(), before);

  // Not once the manager is torn down.
  manager.isTornDown = true;
  const platform::Date after = manager.barCache().stamp();
  manager.pileReading().learnPileSoon();
  runFor(1);
  EXPECT_EQ(manager.barCache().stamp(), after);
}

TEST_F(PileReadTest, ReadingByMakingRoomNeedsTheArrowAndAnOpenBar) {
  Manager& manager = makeManager();
  driver.runUntilIdle();
  struct Case {
    const char* name;
    bool arrow;
    bool collapsed;
    bool roomHeld;
  };
  for (const Case c : {Case{"no arrow", false, false, false}, Case{"collapsed", true, true, false},
                       Case{"room held", true, false, true}}) {
    SCOPED_TRACE(c.name);
    manager.pileMemory().setArrowOpensForTesting(c.arrow);
    manager.hideReveal().setCollapsedForTesting(c.collapsed);
    manager.pileRoom().setHeldSinceForTesting(c.roomHeld ? std::optional<platform::Date>(0.0) : std::nullopt);
    int thenCalls = 0;
    manager.pileReading().readPileMakingRoom([&] { ++thenCalls; });
    EXPECT_EQ(thenCalls, 1);
    EXPECT_FALSE(manager.pileReading().running());
  }

  // With the arrow and nothing in the way it reads; no room and no opened pile find nothing.
  manager.hideReveal().setCollapsedForTesting(false);
  manager.pileRoom().setHeldSinceForTesting(std::nullopt);
  manager.pileMemory().setArrowOpensForTesting(true);
  manager.pileReading().noteMayHoldMore(true);
  int thenCalls = 0;
  manager.pileReading().readPileMakingRoom([&] { ++thenCalls; });
  EXPECT_TRUE(manager.pileReading().running());
  runFor(1);
  EXPECT_EQ(thenCalls, 1);
  EXPECT_FALSE(manager.pileReading().mayHoldMore());
  EXPECT_TRUE(lineMatching("PILE read making room in [0-9]+ ms: $").has_value()) << log();
}

}  // namespace
