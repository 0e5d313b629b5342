#include "menu-bar/manager/DodiRerManagerController.h"

#include "menu-bar/census/DodiRerBarGeometry.h"
#include "menu-bar/cover/DodiRerCoverController.h"
#include "menu-bar/own-icons/OwnIconArrangement.h"
#include "menu-bar/packed/PackedCover.h"
#include "menu-bar/packed/PackedRefreshes.h"
#include "menu-bar/pile/DodiRerAppleOverflow.h"
#include "menu-bar/shield/OverflowShield.h"
#include "menu-bar/shield/ShieldWatch.h"
#include "menu-bar/sweep/DodiRerSweep.h"
#include "menu-bar/sweep/SweepDriver.h"
#include "menu-bar/sweep/SweepRuns.h"
#include "platform/Clock.h"
#include "platform/ProcessInfo.h"
#include "platform/sim/AXWorld.h"
#include "platform/sim/BarWorld.h"
#include "platform/sim/ShellWorld.h"
#include "tests/menu-bar/manager/ManagerTestWorld.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace {

using managertest::ManagerWorldTest;

// Every start of the sweep while our icons are being re-seated writes this line and stops, so
// counting it counts the calls that would raise the sweep, whatever the spacer itself does.
constexpr const char* kSweepAsked = "SWEEP waits - our icons are being re-seated";

class DodiRerManagerSweepTest : public ManagerWorldTest {
 protected:
  // A manager on 27 that believes the bar is hidden under a packed picture, whose icons have
  // just begun to move (so each start of the sweep only leaves its line).
  Manager& hiddenUnderPackedCover() {
    Manager& hider = makeManager();
    driver.runUntilIdle();
    DodiRerCoverController& cover = hider.ensureCover();
    cover.packed().stateForTesting() = cover::TightState{};
    cover.shownRegionForTesting() = CoverRegion{600, 900, 24};
    hider.hideReveal().setCollapsedForTesting(true);
    hider.sweepRuns().setOwnIconsMovingSinceForTesting(platform::Clock::now());
    return hider;
  }
  int sweepStarts() const { return logged(kSweepAsked); }

  // Fills the bar so the system shows its overflow arrow.
  void fillBar() {
    driver.launchApp("Busy", 40);
    driver.runUntilIdle();
  }

  // An application whose menus end at `maxX`.
  pid_t appWithMenusEndingAt(const std::string& name, double maxX) {
    sim::AXNode menu;
    menu.role = "AXMenuBarItem";
    menu.frame = platform::Rect::make(maxX - 60, 0, 60, 24);
    sim::AXNode bar;
    bar.role = "AXMenuBar";
    bar.children = {menu};
    sim::AXNode app;
    app.role = "AXApplication";
    app.menuBar = {bar};
    const pid_t pid = driver.launchApp("com.example." + name, name);
    driver.setAXTree(pid, app);
    return pid;
  }

  // A refused run came to its end: the sweep tells the manager.
  void refusedRunSettles(Manager& hider) {
    hider.sweepDriver().spacer()->stateForTesting().lastRunRefused = true;
    hider.sweepDriver().spacer()->onSettled();
  }
};

// --- The callbacks ---

TEST_F(DodiRerManagerSweepTest, CallbacksOfAGoneManagerAnswerTheirDefaults) {
  fillBar();
  makeManager();
  driver.runUntilIdle();
  ASSERT_NE(manager->sweepDriver().spacer(), nullptr);
  ASSERT_TRUE(DodiRerBarGeometry::dodiRerAgentGeometry().overflowFrame) << "the arrow shows";
  std::unique_ptr<DodiRerSweep> sweep = manager->sweepDriver().setSpacerForTesting(nullptr);
  manager.reset();

  EXPECT_EQ(sweep->ownMinX(), std::nullopt);
  EXPECT_EQ(sweep->chevronFrame(), std::nullopt) << "even with the arrow on the bar";
  EXPECT_TRUE(sweep->ownItemsShowing().empty());
  EXPECT_EQ(sweep->mainBarItemsLeft(900), std::nullopt);
  EXPECT_EQ(sweep->mainBarItemsBetween(100, 900), "?");
  EXPECT_FALSE(sweep->shieldChevron());
  EXPECT_FALSE(sweep->closeApplePile());
  sweep->onSettled();
  sweep->reSweep();
  sweep->barMoved();
  EXPECT_EQ(logged("SWEEP down"), 0) << "reSweep does nothing without its manager";

  // The notch is a fact of the screen, so its edge is still answered.
  const auto screens = platform::Screens::all();
  ASSERT_TRUE(screens.front().notchRightEdge);
  EXPECT_EQ(sweep->notchRightX(), screens.front().notchRightEdge);
  driver.setNotch(1, 0);
  EXPECT_EQ(sweep->notchRightX(), std::nullopt);
}

TEST_F(DodiRerManagerSweepTest, OwnMinXIsTheLeftmostOwnIconAndNilWithoutOne) {
  Manager& hider = makeManager();
  driver.runUntilIdle();
  hider.hooks.coverOwnIconEdges = [] {
    return std::vector<ownicons::OwnIconEdge>{{"Quorvel", 1300, 1322}, {"the ‹ control", 1280, 1296}};
  };
  EXPECT_EQ(hider.sweepDriver().spacer()->ownMinX(), 1280);
  hider.hooks.coverOwnIconEdges = [] { return std::vector<ownicons::OwnIconEdge>{}; };
  EXPECT_EQ(hider.sweepDriver().spacer()->ownMinX(), std::nullopt) << "no icon is no answer, not 0";
  hider.hooks.coverOwnIconEdges = nullptr;
  EXPECT_EQ(hider.sweepDriver().spacer()->ownMinX(), std::nullopt);
  hider.hooks.ownItemsShowing = nullptr;
  EXPECT_TRUE(hider.sweepDriver().spacer()->ownItemsShowing().empty());
  hider.hooks.ownItemsShowing = [] { return std::set<std::string>{"Quorvel-1"}; };
  EXPECT_EQ(hider.sweepDriver().spacer()->ownItemsShowing(), std::set<std::string>{"Quorvel-1"});
}

TEST_F(DodiRerManagerSweepTest, NotchRightXFallsBackToTheMenusOfAnotherApplication) {
  driver.setNotch(1, 0);
  const pid_t front = appWithMenusEndingAt("Front", 300);
  const pid_t owner = appWithMenusEndingAt("Owner", 420);
  Manager& hider = makeManager();
  driver.runUntilIdle();
  const pid_t own = platform::ProcessInfo::processIdentifier();
  auto& shell = sim::ShellWorld::shared();

  struct Case {
    std::optional<pid_t> menuBarOwner;
    pid_t frontmost;
    std::optional<double> answer;
    const char* why;
  };
  const Case cases[] = {
      {owner, front, 420, "the menu-bar owner comes first"},
      {own, front, 300, "the program itself is skipped for the frontmost application"},
      {own, own, std::nullopt, "the program itself on both counts tells nothing"},
  };
  for (const Case& c : cases) {
    shell.menuBarOwner = c.menuBarOwner;
    driver.activateApp(c.frontmost);
    EXPECT_EQ(hider.sweepDriver().frontmostMenusMaxX(), c.answer.value_or(0)) << c.why;
    EXPECT_EQ(hider.sweepDriver().spacer()->notchRightX(), c.answer) << c.why;
  }
  shell.menuBarOwner.reset();
}

TEST_F(DodiRerManagerSweepTest, ShieldChevronCoversTheArrowOnlyWhileHidden) {
  fillBar();
  Manager& hider = makeManager();
  driver.advance(0.6);
  DodiRerCoverController& cover = hider.ensureCover();
  cover.shield().hide();
  hider.shieldWatch().stop();

  EXPECT_FALSE(hider.sweepDriver().spacer()->shieldChevron()) << "not hidden";
  EXPECT_FALSE(cover.shield().isShowing());

  hider.hideReveal().setCollapsedForTesting(true);
  EXPECT_TRUE(hider.sweepDriver().spacer()->shieldChevron());
  EXPECT_TRUE(cover.shield().isShowing());
  EXPECT_EQ(cover.shield().frame(), DodiRerBarGeometry::dodiRerAgentGeometry().overflowFrame);
  EXPECT_NE(hider.shieldWatch().timer(), nullptr) << "the shield watch follows the arrow";
}

TEST_F(DodiRerManagerSweepTest, ShieldChevronWithoutAnArrowIsFalse) {
  Manager& hider = makeManager();
  driver.runUntilIdle();
  hider.ensureCover();
  hider.hideReveal().setCollapsedForTesting(true);
  ASSERT_FALSE(DodiRerBarGeometry::dodiRerAgentGeometry().overflowFrame);
  EXPECT_FALSE(hider.sweepDriver().spacer()->shieldChevron());
}

TEST_F(DodiRerManagerSweepTest, ReSweepLowersTheSweepAndStartsItAgain) {
  Manager& hider = hiddenUnderPackedCover();
  hider.sweepDriver().spacer()->stateForTesting().isUp = true;
  hider.sweepRuns().setRetriesForTesting(2);
  hider.sweepDriver().spacer()->reSweep();
  EXPECT_FALSE(hider.sweepDriver().spacer()->isUp());
  EXPECT_EQ(logged("SWEEP down  reason far spacers refused after a screen change"), 1);
  EXPECT_EQ(hider.sweepRuns().retries(), 0);
  EXPECT_EQ(sweepStarts(), 1);
}

// --- A settled run ---

TEST_F(DodiRerManagerSweepTest, ASettleUnderAPlainCoverDoesNothing) {
  Manager& hider = hiddenUnderPackedCover();
  hider.cover->packed().stateForTesting().reset();
  hider.pileReading().noteMayHoldMore(true);
  hider.packedRefreshes().setTightLayoutRefreshPending(true);
  hider.packedRefreshes().setTightBackdropRefreshPending(true);
  hider.sweepRuns().waitForPlan();

  refusedRunSettles(hider);
  driver.advance(10);
  EXPECT_EQ(hider.sweepRuns().retries(), 0) << "not even the retry bookkeeping";
  EXPECT_EQ(logged("SWEEP retry"), 0);
  EXPECT_TRUE(hider.pileReading().mayHoldMore());
  EXPECT_TRUE(hider.packedRefreshes().tightLayoutRefreshPending());
  EXPECT_TRUE(hider.packedRefreshes().tightBackdropRefreshPending());
  EXPECT_EQ(sweepStarts(), 0);

  hider.cover->packed().stateForTesting() = cover::TightState{};
  hider.hideReveal().setCollapsedForTesting(false);
  refusedRunSettles(hider);
  EXPECT_EQ(logged("SWEEP retry"), 0) << "nor while the icons show";
}

TEST_F(DodiRerManagerSweepTest, ASettleUnderThePackedCoverRunsItsFollowUps) {
  Manager& hider = hiddenUnderPackedCover();
  hider.pileReading().noteMayHoldMore(true);
  hider.packedRefreshes().setTightLayoutRefreshPending(true);
  hider.packedRefreshes().setTightBackdropRefreshPending(true);

  hider.sweepDriver().spacer()->onSettled();
  // The backdrop's photograph goes first; the layout refresh queued behind it runs a turn later.
  driver.runUntilIdle();
  EXPECT_FALSE(hider.pileReading().mayHoldMore());
  EXPECT_FALSE(hider.packedRefreshes().tightLayoutRefreshPending());
  EXPECT_FALSE(hider.packedRefreshes().tightBackdropRefreshPending());
  EXPECT_EQ(sweepStarts(), 0) << "no sweep waited for the plan";

  // The pile is read again under the cover 1.5 s later, and the sweep looked for after it.
  driver.advance(1.49);
  EXPECT_FALSE(hider.pileReading().readThisRun());
  EXPECT_EQ(sweepStarts(), 0);
  driver.advance(0.01);
  driver.runUntilIdle();
  EXPECT_TRUE(hider.pileReading().readThisRun());
  EXPECT_EQ(sweepStarts(), 1);
}

TEST_F(DodiRerManagerSweepTest, ASettleStartsASweepThatWaitedForThePlan) {
  Manager& hider = hiddenUnderPackedCover();
  hider.sweepRuns().waitForPlan();
  hider.sweepDriver().spacer()->onSettled();
  EXPECT_EQ(sweepStarts(), 1);
}

TEST_F(DodiRerManagerSweepTest, NoPileReReadOnceTheIconsShowAgain) {
  Manager& hider = hiddenUnderPackedCover();
  hider.pileReading().noteMayHoldMore(true);
  hider.sweepDriver().spacer()->onSettled();
  hider.hideReveal().setCollapsedForTesting(false);
  driver.advance(2);
  EXPECT_FALSE(hider.pileReading().readThisRun());
}

TEST_F(DodiRerManagerSweepTest, FourRefusedRunsGiveThreeRetriesThenGiveUp) {
  Manager& hider = hiddenUnderPackedCover();
  for (int run = 1; run <= 3; ++run) {
    refusedRunSettles(hider);
    EXPECT_EQ(logged("SWEEP retry " + std::to_string(run) + " in 5 s"), 1);
    EXPECT_EQ(hider.sweepRuns().retries(), run);
    driver.advance(4.99);
    EXPECT_EQ(sweepStarts(), run - 1) << "run " << run;
    driver.advance(0.01);
    EXPECT_EQ(sweepStarts(), run) << "run " << run;
  }
  refusedRunSettles(hider);
  EXPECT_EQ(logged("SWEEP retry given up after 3"), 1);
  EXPECT_EQ(hider.sweepRuns().retries(), 3);
  driver.advance(10);
  EXPECT_EQ(sweepStarts(), 3);
  EXPECT_EQ(logged("SWEEP retry 4"), 0);

  // A run that was not refused brings the count back.
  hider.sweepDriver().spacer()->stateForTesting().lastRunRefused = false;
  hider.sweepDriver().spacer()->onSettled();
  EXPECT_EQ(hider.sweepRuns().retries(), 0);
  refusedRunSettles(hider);
  EXPECT_EQ(logged("SWEEP retry 1 in 5 s"), 2);
}

TEST_F(DodiRerManagerSweepTest, ARetryDoesNothingOnceTheManagerIsGone) {
  Manager& hider = hiddenUnderPackedCover();
  refusedRunSettles(hider);
  manager.reset();
  driver.advance(6);
  EXPECT_EQ(sweepStarts(), 0);
}

// --- Raising the sweep again after an item was opened ---

TEST_F(DodiRerManagerSweepTest, AMouseUpElsewhereRaisesTheSweepAfterPointFourSeconds) {
  Manager& hider = hiddenUnderPackedCover();
  hider.sweepDriver().armResweep();
  ASSERT_TRUE(hider.sweepDriver().resweepWatch().monitor());
  driver.advance(2);
  driver.postClick({700, 500});
  EXPECT_FALSE(hider.sweepDriver().resweepWatch().monitor()) << "the first mouse-up takes the monitor away";
  driver.advance(0.39);
  EXPECT_EQ(sweepStarts(), 0);
  driver.advance(0.01);
  EXPECT_EQ(sweepStarts(), 1);
  driver.postClick({700, 500});
  driver.advance(10);
  EXPECT_EQ(sweepStarts(), 1) << "neither a second click nor the deadline raises it again";
}

TEST_F(DodiRerManagerSweepTest, WithoutAMouseUpTheDeadlineRaisesTheSweepAtTenSeconds) {
  Manager& hider = hiddenUnderPackedCover();
  hider.sweepDriver().armResweep();
  driver.advance(9.99);
  EXPECT_EQ(sweepStarts(), 0);
  driver.advance(0.01);
  EXPECT_EQ(sweepStarts(), 1);
  EXPECT_FALSE(hider.sweepDriver().resweepWatch().monitor());
}

// The deadline is not tied to one arming: the first arming's deadline at 10 s ends a watch armed
// again at 8 s, and that later arming's own deadline at 18 s finds nothing left to end.
TEST_F(DodiRerManagerSweepTest, AnOlderDeadlineEndsANewerArming) {
  Manager& hider = hiddenUnderPackedCover();
  hider.sweepDriver().armResweep();
  driver.advance(2);
  driver.postClick({700, 500});
  driver.advance(0.4);
  EXPECT_EQ(sweepStarts(), 1);

  driver.advance(5.6);  // 8 s
  hider.sweepDriver().armResweep();
  driver.advance(1.99);  // 9.99 s
  EXPECT_EQ(sweepStarts(), 1);
  EXPECT_TRUE(hider.sweepDriver().resweepWatch().monitor());
  driver.advance(0.01);  // 10 s: the first arming's deadline
  EXPECT_EQ(sweepStarts(), 2);
  EXPECT_FALSE(hider.sweepDriver().resweepWatch().monitor());
  driver.advance(10);  // past 18 s
  EXPECT_EQ(sweepStarts(), 2);
}

TEST_F(DodiRerManagerSweepTest, ArmingAgainDropsTheEarlierMonitor) {
  Manager& hider = hiddenUnderPackedCover();
  const std::size_t before = platform::EventMonitor::countForTesting();
  hider.sweepDriver().armResweep();
  hider.sweepDriver().armResweep();
  EXPECT_EQ(platform::EventMonitor::countForTesting(), before + 1);
  hider.sweepDriver().clearResweep();
  EXPECT_EQ(platform::EventMonitor::countForTesting(), before);
  EXPECT_FALSE(hider.sweepDriver().resweepWatch().monitor());
  hider.sweepDriver().clearResweep();  // nothing held: nothing to do
  driver.advance(11);
  EXPECT_EQ(sweepStarts(), 0);
}

// --- Launches and quits ---

TEST_F(DodiRerManagerSweepTest, LaunchesWhileNothingWasLeftLookAgainAfterTheLastOne) {
  Manager& hider = hiddenUnderPackedCover();
  hider.sweepRuns().noteNothingLeft();
  driver.launchApp("First", 1);
  driver.advance(1);
  driver.launchApp("Second", 1);

  struct Look {
    double at;  // seconds after the first launch
    int starts;
  };
  const Look looks[] = {{2.99, 0}, {3, 1}, {6.99, 1}, {7, 2}, {15.99, 2}, {16, 3}, {30, 3}};
  double now = 1;
  for (const Look& look : looks) {
    driver.advance(look.at - now);
    now = look.at;
    EXPECT_EQ(sweepStarts(), look.starts) << "at " << look.at << " s";
  }
}

// The watch observes the running applications, so it hears what the launch notices leave out:
// agents, which own most icons, and background-only processes.
TEST_F(DodiRerManagerSweepTest, AnAgentsStartOrQuitLooksAgainAtTwoSixAndFifteenSeconds) {
  Manager& hider = hiddenUnderPackedCover();
  const pid_t agent = driver.launchApp("Helper", 1, {}, {sim::BundleRole::agent});
  driver.runUntilIdle();
  const struct {
    const char* what;
    std::function<void()> change;
  } changes[] = {
      {"an agent quits", [&] { driver.quitApp(agent); }},
      {"an agent starts", [&] { driver.launchApp("Other", 1, {}, {sim::BundleRole::agent}); }},
      {"a background-only process starts", [&] { driver.launchApp("Daemon", 0, {}, {sim::BundleRole::backgroundOnly}); }},
  };
  for (const auto& c : changes) {
    SCOPED_TRACE(c.what);
    hider.sweepRuns().noteNothingLeft();
    const int before = sweepStarts();
    c.change();
    const struct {
      double at;  // seconds after the change
      int starts;
    } looks[] = {{1.99, 0}, {2, 1}, {5.99, 1}, {6, 2}, {14.99, 2}, {15, 3}, {20, 3}};
    double now = 0;
    for (const auto& look : looks) {
      driver.advance(look.at - now);
      now = look.at;
      EXPECT_EQ(sweepStarts() - before, look.starts) << "at " << look.at << " s";
    }
  }
}

TEST_F(DodiRerManagerSweepTest, LaunchesAreIgnoredWhileASweepStandsOrWaits) {
  Manager& hider = hiddenUnderPackedCover();
  hider.sweepRuns().forgetNothingLeft();
  const pid_t launched = driver.launchApp("First", 1);
  driver.advance(1);
  driver.quitApp(launched);
  driver.advance(20);
  EXPECT_EQ(sweepStarts(), 0);
  EXPECT_EQ(hider.sweepRuns().looksStarted(), 0);
}

// --- The re-home cap ---

TEST_F(DodiRerManagerSweepTest, AReHomeRunIsCappedAtNinetySecondsFromItsLatestStart) {
  Manager& hider = hiddenUnderPackedCover();
  hider.ownIconArrangement().rehomeRunStarts();
  driver.advance(30);
  hider.sweepRuns().setOwnIconsMovingSinceForTesting(platform::Clock::now());
  hider.ownIconArrangement().rehomeRunStarts();  // a newer run
  driver.advance(89.99);
  EXPECT_EQ(logged("SWEEP re-home run passed 90 s - the sweep may come up"), 0);
  ASSERT_TRUE(hider.sweepRuns().ownIconsMovingSince());
  driver.advance(0.01);
  EXPECT_EQ(logged("SWEEP re-home run passed 90 s - the sweep may come up"), 1);
  EXPECT_FALSE(hider.sweepRuns().ownIconsMovingSince());
  EXPECT_FALSE(hider.sweepRuns().rehomeCapped());
}

TEST_F(DodiRerManagerSweepTest, ARunThatEndsInTimeCancelsItsCap) {
  Manager& hider = hiddenUnderPackedCover();
  hider.ownIconArrangement().rehomeRunStarts();
  driver.advance(10);
  hider.ownIconsMoved();
  EXPECT_FALSE(hider.sweepRuns().ownIconsMovingSince());
  driver.advance(100);
  EXPECT_EQ(logged("SWEEP re-home run passed"), 0);
}

// --- Opening the system's overflow ---

class OpenApplePileTest : public DodiRerManagerSweepTest {
 protected:
  bool pressed() const {
    return std::ranges::count(driver.happenings(), std::string("ax AXPress overflow control")) > 0;
  }
  bool pileOpen() const {
    const auto agent = DodiRerAppleOverflow::agentPID();
    if (!agent) return false;
    const auto control = DodiRerAppleOverflow::control(*agent);
    return control && control->expanded;
  }
};

TEST_F(OpenApplePileTest, AClosedPileIsPressedOpenOffTheMainThread) {
  fillBar();
  Manager& hider = makeManager();
  driver.runUntilIdle();
  driver.desktop().clearHappenings();

  EXPECT_TRUE(hider.sweepDriver().openApplePileIfClosed());
  EXPECT_EQ(logged("PILE opening Apple's pile to reach a hidden item inside it"), 1);
  EXPECT_FALSE(pressed()) << "the answer comes before the press";
  EXPECT_FALSE(pileOpen());
  driver.runUntilIdle();
  EXPECT_TRUE(pressed());
  EXPECT_TRUE(pileOpen());
}

struct NothingToOpen {
  const char* why;
  int macOS;
  bool fullBar;
  bool controlReadable;
  bool alreadyOpen;
};

class OpenApplePileRefusalTest : public OpenApplePileTest, public ::testing::WithParamInterface<NothingToOpen> {};

TEST_P(OpenApplePileRefusalTest, SilentlyFalse) {
  const NothingToOpen& c = GetParam();
  useMacOS(c.macOS);
  if (c.fullBar) fillBar();
  if (!c.controlReadable) {
    sim::AXNode agent;
    agent.role = "AXApplication";
    driver.setAXTree(sim::BarWorld::kAgentPid, agent);
  }
  if (c.alreadyOpen) driver.setOverflowExpanded(true);
  Manager& hider = makeManager();
  driver.runUntilIdle();
  const bool wasOpen = pileOpen();
  ASSERT_EQ(wasOpen, c.alreadyOpen);
  driver.desktop().clearHappenings();

  EXPECT_FALSE(hider.sweepDriver().openApplePileIfClosed());
  driver.runUntilIdle();
  EXPECT_FALSE(pressed());
  EXPECT_EQ(pileOpen(), wasOpen);
  EXPECT_EQ(logged("PILE opening"), 0);
}

INSTANTIATE_TEST_SUITE_P(NothingPressed, OpenApplePileRefusalTest,
                         ::testing::Values(NothingToOpen{"before 27, even with a full bar", 26, true, true, false},
                                           NothingToOpen{"the agent shows no control", 27, true, false, false},
                                           NothingToOpen{"without the control: the bar has room", 27, false, true, false},
                                           NothingToOpen{"with the pile open already", 27, true, true, true}),
                         [](const auto& info) { return std::to_string(info.index); });

}  // namespace
