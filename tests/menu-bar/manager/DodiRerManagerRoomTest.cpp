// Room made by shrinking our own icons and given back, the re-hide watch below 27, and the
// watch that closes the system's overflow after an opening, on the virtual clock.

#include "tests/menu-bar/manager/ManagerTestWorld.h"

#include "menu-bar/cover/CoverRefusal.h"
#include "menu-bar/cover/DodiRerCoverController.h"
#include "menu-bar/manager/ItemOpening.h"
#include "menu-bar/packed/PackedCover.h"
#include "menu-bar/packed/PackedRefreshes.h"
#include "menu-bar/pile/PileRoom.h"
#include "menu-bar/sweep/SweepDriver.h"
#include "platform/EventMonitor.h"
#include "platform/sim/Desktop.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

using managertest::ManagerWorldTest;
using ::testing::ElementsAre;

class RoomTest : public ManagerWorldTest {
 public:  // the refusal table arranges the world through these
  using ManagerWorldTest::packUnderCover;
  Manager& make() {
    Manager& made = makeManager();
    made.hooks.shrinkOwnIcons = [this](bool shrink) {
      shrinks.push_back(shrink);
      return shrinkAnswers;
    };
    return made;
  }
  void runTo(double at) {
    driver.advance(at - elapsed_);
    elapsed_ = at;
  }

  std::vector<bool> shrinks;
  bool shrinkAnswers = true;

 private:
  double elapsed_ = 0;
};

// Every way room is refused changes nothing and shrinks nothing.
struct RefusalCase {
  const char* name;
  bool uncovered;
  std::function<void(RoomTest&, DodiRerManagerController&)> arrange;
};

class RoomRefusals : public RoomTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(RoomRefusals, AnswerFalseAndChangeNothing) {
  const RefusalCase& c = GetParam();
  make();
  c.arrange(*this, *manager);
  const auto heldBefore = manager->pileRoom().heldSince();
  EXPECT_FALSE(manager->pileRoom().make(c.uncovered));
  EXPECT_EQ(manager->pileRoom().heldSince(), heldBefore);
  EXPECT_TRUE(shrinks.empty());
  EXPECT_FALSE(manager->pileRoom().shrunk());
  EXPECT_EQ(logged("ROOM our icons shrunk"), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RoomRefusals,
    ::testing::Values(
        RefusalCase{"covered_room_while_revealed", false, [](RoomTest&, DodiRerManagerController&) {}},
        RefusalCase{"covered_room_under_a_plain_cover", false,
                    [](RoomTest& t, DodiRerManagerController& m) {
                      t.packUnderCover();
                      m.cover->packed().stateForTesting().reset();
                    }},
        RefusalCase{"covered_room_with_the_cover_hidden", false,
                    [](RoomTest& t, DodiRerManagerController& m) {
                      t.packUnderCover();
                      m.cover->shownRegionForTesting().reset();
                    }},
        RefusalCase{"uncovered_room_while_collapsed", true, [](RoomTest& t, DodiRerManagerController&) { t.packUnderCover(); }},
        RefusalCase{"without_the_shrink_callback", true,
                    [](RoomTest&, DodiRerManagerController& m) { m.hooks.shrinkOwnIcons = nullptr; }},
        RefusalCase{"while_room_is_held", true,
                    [](RoomTest&, DodiRerManagerController& m) { m.pileRoom().setHeldSinceForTesting(0.0); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RoomTest, NothingToShrinkIsLoggedAndReleasesTheHold) {
  make();
  shrinkAnswers = false;
  EXPECT_FALSE(manager->pileRoom().make(true));
  EXPECT_THAT(shrinks, ElementsAre(true));
  EXPECT_FALSE(manager->pileRoom().heldSince().has_value());
  EXPECT_EQ(logged("ROOM none to make - none of our icons could shrink"), 1);
}

TEST_F(RoomTest, BelowMac27NoRoomIsMade) {
  useMacOS(26);
  make();
  EXPECT_FALSE(manager->pileRoom().make(true));
  EXPECT_TRUE(shrinks.empty());
}

TEST_F(RoomTest, WithinSixTenthsOfAGiveBackRoomIsStillHeldAndRefused) {
  make();
  ASSERT_TRUE(manager->pileRoom().make(true));
  manager->pileRoom().give("done");
  EXPECT_EQ(logged("ROOM our icons given back (done)"), 1);
  EXPECT_TRUE(manager->pileRoom().held());
  runTo(0.59);
  EXPECT_FALSE(manager->pileRoom().make(true));
  EXPECT_THAT(shrinks, ElementsAre(true, false));
  runTo(0.61);
  EXPECT_FALSE(manager->pileRoom().held());
  EXPECT_TRUE(manager->pileRoom().make(true));
  EXPECT_THAT(shrinks, ElementsAre(true, false, true));
}

TEST_F(RoomTest, RoomNeverGivenBackReturnsAfterFifteenSecondsForItsOwnGenerationOnly) {
  make();
  ASSERT_TRUE(manager->pileRoom().make(true));
  runTo(14.99);
  EXPECT_TRUE(manager->pileRoom().shrunk());
  runTo(15.01);
  EXPECT_FALSE(manager->pileRoom().shrunk());
  EXPECT_EQ(logged("ROOM our icons given back (15 s after shrinking)"), 1);

  // A give-back and a new shrink inside the 15 s: the first timer stands down, the second
  // shrink gets 15 s of its own.
  runTo(20);
  ASSERT_TRUE(manager->pileRoom().make(true));
  runTo(25);
  manager->pileRoom().give("pressed");
  runTo(26);
  ASSERT_TRUE(manager->pileRoom().make(true));
  runTo(35.5);  // the first shrink's 15 s
  EXPECT_TRUE(manager->pileRoom().shrunk());
  runTo(40.99);
  EXPECT_TRUE(manager->pileRoom().shrunk());
  runTo(41.01);
  EXPECT_FALSE(manager->pileRoom().shrunk());
  EXPECT_EQ(logged("ROOM our icons given back (15 s after shrinking)"), 2);
}

TEST_F(RoomTest, AfterAGiveBackTheQueuedLayoutRefreshRunsOnceWithoutRetry) {
  make();
  packUnderCover();
  ASSERT_TRUE(manager->pileRoom().make(false));
  manager->packedRefreshes().setTightLayoutRefreshPending(true);
  manager->pileRoom().give("pressed");
  const int changes = manager->cover->packed().barChanges();
  runTo(0.59);
  EXPECT_TRUE(manager->packedRefreshes().tightLayoutRefreshPending());
  EXPECT_EQ(manager->cover->packed().barChanges(), changes);
  runTo(0.61);
  EXPECT_FALSE(manager->packedRefreshes().tightLayoutRefreshPending());
  EXPECT_EQ(manager->cover->packed().barChanges(), changes + 1);
  EXPECT_FALSE(manager->pileRoom().held());
  runTo(5);
  EXPECT_EQ(manager->cover->packed().barChanges(), changes + 1);
}

TEST_F(RoomTest, AGiveBackWithoutShrunkRoomIsQuiet) {
  make();
  manager->pileRoom().give("nothing");
  EXPECT_TRUE(shrinks.empty());
  EXPECT_EQ(logged("ROOM"), 0);
}

// --- The watches ---

// A point on the bare desktop, away from every window of ours.
constexpr platform::Point kElsewhere{500, 500};

class WatchTest : public RoomTest {
 protected:
  // Apple's pile open over a crowded bar.
  void openPile() {
    driver.setOverflowExpanded(true);
    driver.runUntilIdle();
  }
  bool pileOpen() { return driver.desktop().bar().pileExpanded(); }
  // Below 27 a hide widens the separator once the application says our icons are placed.
  void makeHidingBelow27() {
    useMacOS(26);
    make();
    manager->hooks.safeToCollapse = [] { return true; };
  }
};

TEST_F(WatchTest, BelowMac27TheRehideComesTenSecondsAfterAPressWithoutAClick) {
  makeHidingBelow27();
  manager->itemOpening().armRecollapse();
  ASSERT_TRUE(manager->itemOpening().recollapseWatch().monitor().has_value());
  runTo(9.99);
  EXPECT_TRUE(manager->itemOpening().recollapseWatch().monitor().has_value());
  runTo(10.01);
  EXPECT_FALSE(manager->itemOpening().recollapseWatch().monitor().has_value());
  EXPECT_TRUE(manager->collapsed());
}

TEST_F(WatchTest, BelowMac27AMouseUpElsewhereHidesFourTenthsLater) {
  makeHidingBelow27();
  manager->itemOpening().armRecollapse();
  runTo(1);
  driver.postMouseDown(kElsewhere);
  EXPECT_TRUE(manager->itemOpening().recollapseWatch().monitor().has_value());
  driver.postMouseUp(kElsewhere);
  EXPECT_FALSE(manager->itemOpening().recollapseWatch().monitor().has_value());
  runTo(1.39);
  EXPECT_FALSE(manager->collapsed());
  runTo(1.41);
  EXPECT_TRUE(manager->collapsed());
}

TEST_F(WatchTest, OnMac27TheRehideWatchIsNeverArmed) {
  make();
  const auto monitors = platform::EventMonitor::countForTesting();
  manager->itemOpening().armRecollapse();
  EXPECT_FALSE(manager->itemOpening().recollapseWatch().monitor().has_value());
  EXPECT_EQ(platform::EventMonitor::countForTesting(), monitors);
}

// The first click elsewhere closes the pile: later after a mouse-down, whose menu may still
// be opening, than after a mouse-up.
struct ClickCase {
  const char* name;
  bool mouseDown;
  double closesAfter;
};

class PileCloseClicks : public WatchTest, public ::testing::WithParamInterface<ClickCase> {};

TEST_P(PileCloseClicks, CloseThePileAfterTheirDelay) {
  const ClickCase& c = GetParam();
  make();
  ASSERT_TRUE(crowdTheBarIntoThePile());
  openPile();
  manager->itemOpening().armPileClose();
  runTo(2);
  if (c.mouseDown) {
    driver.postMouseDown(kElsewhere);
  } else {
    // A mouse-up alone, as when the press began in the opened menu.
    platform::Event up;
    up.type = platform::EventType::leftMouseUp;
    platform::EventMonitor::deliverGlobal(up);
  }
  EXPECT_FALSE(manager->itemOpening().pileCloseWatch().monitor().has_value());
  runTo(2 + c.closesAfter - 0.01);
  EXPECT_TRUE(pileOpen());
  runTo(2 + c.closesAfter + 0.01);
  EXPECT_FALSE(pileOpen());
  EXPECT_EQ(logged("PILE closing Apple's open pile (the opened item's menu was dealt with)"), 1);
  runTo(15);
  EXPECT_EQ(logged("PILE closing Apple's open pile"), 1);
}

INSTANTIATE_TEST_SUITE_P(Delays, PileCloseClicks,
                         ::testing::Values(ClickCase{"mouse_down", true, 0.7}, ClickCase{"mouse_up", false, 0.4}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WatchTest, WithoutAClickThePileClosesTenSecondsAfterTheOpening) {
  make();
  ASSERT_TRUE(crowdTheBarIntoThePile());
  openPile();
  manager->itemOpening().armPileClose();
  runTo(9.99);
  EXPECT_TRUE(pileOpen());
  runTo(10.01);
  EXPECT_FALSE(manager->itemOpening().pileCloseWatch().monitor().has_value());
  EXPECT_FALSE(pileOpen());
  EXPECT_EQ(logged("PILE closing Apple's open pile (10 s after opening an item)"), 1);
}

// A deadline acts on whatever watch is armed when it passes: the first opening's 10 s closes
// the pile opened again at 5 s.
TEST_F(WatchTest, AnOlderDeadlineClosesAPileOpenedLater) {
  make();
  ASSERT_TRUE(crowdTheBarIntoThePile());
  openPile();
  manager->itemOpening().armPileClose();
  runTo(1);
  driver.postMouseDown(kElsewhere);
  runTo(2);
  ASSERT_FALSE(pileOpen());

  runTo(5);
  openPile();
  manager->itemOpening().armPileClose();
  runTo(9.99);
  EXPECT_TRUE(pileOpen());
  runTo(10.01);  // the first arming's deadline
  EXPECT_FALSE(manager->itemOpening().pileCloseWatch().monitor().has_value());
  EXPECT_FALSE(pileOpen());
  EXPECT_EQ(logged("PILE closing Apple's open pile (10 s after opening an item)"), 1);
  runTo(16);
  EXPECT_EQ(logged("PILE closing Apple's open pile (10 s after opening an item)"), 1);
}

TEST_F(WatchTest, WhileTheResweepIsArmedThePileCloseArmsNothingAndDropsAnOlderWatch) {
  make();
  ASSERT_TRUE(crowdTheBarIntoThePile());
  openPile();
  manager->itemOpening().armPileClose();
  ASSERT_TRUE(manager->itemOpening().pileCloseWatch().monitor().has_value());
  manager->sweepDriver().resweepWatch().setMonitorForTesting(platform::EventMonitor::addGlobal(
      platform::eventMask(platform::EventType::leftMouseUp), [](const platform::Event&) {}));
  const auto monitors = platform::EventMonitor::countForTesting();
  manager->itemOpening().armPileClose();
  EXPECT_FALSE(manager->itemOpening().pileCloseWatch().monitor().has_value());
  EXPECT_EQ(platform::EventMonitor::countForTesting(), monitors - 1);
  runTo(30);
  EXPECT_TRUE(pileOpen());
  EXPECT_EQ(logged("PILE closing"), 0);
}

TEST_F(WatchTest, ClosingAClosedPileSendsNothing) {
  make();
  ASSERT_TRUE(crowdTheBarIntoThePile());
  // The crowded bar wants the small bar, whose first reading opens the pile and closes it
  // again; once it has ended, only the closing below could press anything.
  runTo(5);
  ASSERT_FALSE(manager->pileReading().running());
  ASSERT_FALSE(pileOpen());
  const auto pressesSoFar = [this] {
    return std::ranges::count_if(driver.happenings(), [](const std::string& line) { return line.starts_with("ax AXPress"); });
  };
  const auto pressed = pressesSoFar();
  const int closings = logged("PILE closing");
  EXPECT_FALSE(manager->itemOpening().closeApplePileIfOpen("test"));
  runTo(7);
  EXPECT_EQ(logged("PILE closing"), closings);
  EXPECT_EQ(pressesSoFar(), pressed);
}

TEST_F(WatchTest, ClosingAnOpenPilePressesItsControlOffTheMainThread) {
  make();
  ASSERT_TRUE(crowdTheBarIntoThePile());
  openPile();
  EXPECT_TRUE(manager->itemOpening().closeApplePileIfOpen("test"));
  EXPECT_EQ(logged("PILE closing Apple's open pile (test)"), 1);
  EXPECT_TRUE(pileOpen());  // the press has not run yet
  runTo(0.01);
  EXPECT_FALSE(pileOpen());
}

TEST_F(WatchTest, BelowMac27ThereIsNoPileToClose) {
  useMacOS(26);
  make();
  EXPECT_FALSE(manager->itemOpening().closeApplePileIfOpen("test"));
  EXPECT_EQ(logged("PILE"), 0);
}

}  // namespace
