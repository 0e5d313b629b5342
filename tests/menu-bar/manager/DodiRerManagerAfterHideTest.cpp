/*
 * Exercises what follows once the bar is hidden: when the sweep may start, the delayed check that
 * our own icons were not covered, and the step that records which items were covered. The sweep
 * tests build the hidden state by hand, call startSweepIfTight and judge the result by the log and
 * by the pending layout refresh. The others run a real hide and then move the simulated clock,
 * because both the check and the list step run a fraction of a second later. Settings, notices and
 * log counts are shared through the fixture's world, so counts accumulate within a test.
 */
#include "menu-bar/manager/DodiRerManagerController.h"

#include "app/AppSettings.h"
#include "menu-bar/census/BarItemCache.h"
#include "menu-bar/cover/DodiRerCoverController.h"
#include "menu-bar/list/ListMemory.h"
#include "menu-bar/manager/HideReveal.h"
#include "menu-bar/manager/HideSettings.h"
#include "menu-bar/packed/PackedCover.h"
#include "menu-bar/packed/PackedRefreshes.h"
#include "menu-bar/pile/ApplePileBarController.h"
#include "menu-bar/pile/PileBar.h"
#include "menu-bar/pile/PileRoom.h"
#include "menu-bar/sweep/DodiRerSweep.h"
#include "menu-bar/sweep/SweepDriver.h"
#include "menu-bar/sweep/SweepRuns.h"
#include "menu-bar/sweep/SweepStart.h"
#include "platform/Clock.h"
#include "platform/sim/AXWorld.h"
#include "tests/menu-bar/manager/ManagerTestWorld.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace {

using managertest::ManagerWorldTest;
using ::testing::UnorderedElementsAre;

class DodiRerManagerAfterHideTest : public ManagerWorldTest {
 protected:
  // A manager on 27 that believes the bar is hidden under a packed picture, with an item of
  // another application left of our icons for the sweep to push away.
  Manager& hiddenUnderPackedCover() {
    launchHost(200, {"com.example.left"});
    Manager& hider = makeManager();
    driver.runUntilIdle();
    // The manager may or may not have a sweep after start-up. One is put in when it is absent,
    // because tests below dereference spacer() without a check.
    if (!hider.sweepDriver().spacer()) hider.sweepDriver().setSpacerForTesting(std::make_unique<DodiRerSweep>());
    DodiRerCoverController& cover = hider.ensureCover();
    // An engaged but empty TightState is enough to make the cover count as packed; resetting it
    // turns the same cover into a plain one.
    cover.packed().stateForTesting() = cover::TightState{};
    // The host's item spans 200 to 222, wholly left of the covered 600 to 900.
    cover.shownRegionForTesting() = CoverRegion{600, 900, 24};
    // Sets the flag without going through collapse(), so no own-icon check gets scheduled by it
    // and no notice or setting changes on the way here.
    hider.hideReveal().setCollapsedForTesting(true);
    return hider;
  }
  // The sweep went up: the layout is owed a refresh and the pre-sweep reading is kept.
  static bool sweepStarted(const Manager& hider) { return hider.packedRefreshes().tightLayoutRefreshPending(); }

  // An application whose bar items carry these identifiers, side by side from x.
  void launchHost(double x, const std::vector<std::string>& identifiers) {
    // Builds the accessibility tree by hand: one extras bar whose children are 22 pt wide at a
    // pitch of 24. From x = 200, two items span 200 to 222 and 224 to 246, so neighbours never
    // overlap.
    sim::AXNode bar;
    bar.role = "AXMenuBar";
    for (const auto& identifier : identifiers) {
      sim::AXNode item;
      item.role = "AXMenuBarItem";
      item.identifier = identifier;
      item.frame = platform::Rect::make(x, 0, 22, 24);
      item.actions = {"AXPress"};
      bar.children.push_back(item);
      x += 24;
    }
    sim::AXNode app;
    app.role = "AXApplication";
    app.extrasBar = {bar};
    driver.setAXTree(driver.launchApp("com.example.host", "Host"), app);
  }
};

TEST_F(DodiRerManagerAfterHideTest, TheSweepWaitsNinetySecondsForOurIconsToBeReseated) {
  Manager& hider = hiddenUnderPackedCover();
  // The wait ends at exactly 90 seconds: an age of 89 still holds the sweep back, 90 lets it go.
  // The log count staying at 1 after the second call shows that the wait was not entered again.
  hider.sweepRuns().setOwnIconsMovingSinceForTesting(platform::Clock::now() - 89);
  hider.sweepStart().startSweepIfTight();
  EXPECT_EQ(logged("SWEEP waits - our icons are being re-seated"), 1);
  EXPECT_FALSE(sweepStarted(hider));

  hider.sweepRuns().setOwnIconsMovingSinceForTesting(platform::Clock::now() - 90);
  hider.sweepStart().startSweepIfTight();
  EXPECT_EQ(logged("SWEEP waits - our icons are being re-seated"), 1);
  EXPECT_TRUE(sweepStarted(hider));
  // The reading kept from before the sweep has to match the bar as it stood at the start, which
  // still holds since no time has passed.
  EXPECT_EQ(hider.barCache().preSweep(), hider.barCache().items());
}

TEST_F(DodiRerManagerAfterHideTest, TheSweepWaitsForThePlanInFlightAndStartsWhenItEnds) {
  Manager& hider = hiddenUnderPackedCover();
  hider.sweepStart().setTightInFlight(true);
  hider.sweepStart().startSweepIfTight();
  // Asking twice while the plan is in flight logs a single line, and the request is remembered in
  // waitingForPlan rather than dropped.
  hider.sweepStart().startSweepIfTight();
  EXPECT_EQ(logged("SWEEP waits for the plan in flight"), 1);
  EXPECT_TRUE(hider.sweepRuns().waitingForPlan());
  EXPECT_FALSE(sweepStarted(hider));

  hider.sweepStart().setTightInFlight(false);
  EXPECT_FALSE(sweepStarted(hider));  // on the next turn, not inside the setter
  // Clearing the flag only queues the start. Running the queue starts the sweep without another
  // call to startSweepIfTight, and that also clears the remembered wait.
  driver.runUntilIdle();
  EXPECT_TRUE(sweepStarted(hider));
  EXPECT_FALSE(hider.sweepRuns().waitingForPlan());
}

TEST_F(DodiRerManagerAfterHideTest, TheSweepWaitsWhileRoomIsHeldOrWithoutAPackedPicture) {
  Manager& hider = hiddenUnderPackedCover();
  hider.pileRoom().setHeldSinceForTesting(platform::Clock::now());
  hider.sweepStart().startSweepIfTight();
  EXPECT_EQ(logged("SWEEP waits - our icons are shrunk for an item out of Apple's pile"), 1);
  // Releasing the room removes the first obstacle, so the second call gets as far as the next
  // condition.
  hider.pileRoom().setHeldSinceForTesting(std::nullopt);
  hider.cover->packed().stateForTesting().reset();  // a plain cover: the sweep only follows a packed one
  hider.sweepStart().startSweepIfTight();
  // No plan is in flight here; a missing packed picture is reported with the same line as a
  // running plan.
  EXPECT_EQ(logged("SWEEP waits for the plan in flight"), 1);
  EXPECT_FALSE(sweepStarted(hider));
}

TEST_F(DodiRerManagerAfterHideTest, NothingLeftOfOurIconsAndNoArrowSettlesOnce) {
  Manager& hider = hiddenUnderPackedCover();
  // With our left edge at -100, the host's item at 200 lies to the right of it, so the search has
  // no candidate even though the item is in the bar.
  hider.sweepDriver().spacer()->ownMinX = [] { return std::optional<double>(-100); };  // nothing can be left of it
  hider.sweepDriver().spacer()->chevronFrame = [] { return std::optional<platform::Rect>(); };
  // Set beforehand so the test can see it cleared: settling without a search also forgets that the
  // previous run was refused.
  hider.sweepDriver().spacer()->stateForTesting().lastRunRefused = true;
  hider.sweepStart().startSweepIfTight();
  hider.sweepStart().startSweepIfTight();
  EXPECT_EQ(logged("SWEEP nothing left of our icons and no arrow - no search"), 1);
  EXPECT_FALSE(hider.sweepDriver().spacer()->lastRunRefused());
  EXPECT_TRUE(hider.sweepRuns().waitingForPlan());
  EXPECT_FALSE(sweepStarted(hider));

  // With the system's arrow showing there is something to search for.
  hider.sweepDriver().spacer()->chevronFrame = [] {
    return std::optional<platform::Rect>(platform::Rect::make(900, 0, 20, 24));
  };
  // The settled answer is not final. The same call with an arrow frame present starts the sweep
  // and drops the nothing-left state, although there is still no item left of our icons.
  hider.sweepStart().startSweepIfTight();
  EXPECT_TRUE(sweepStarted(hider));
  EXPECT_FALSE(hider.sweepRuns().foundNothingLeft());
}

TEST_F(DodiRerManagerAfterHideTest, BelowTwentySevenTheSweepNeverStarts) {
  // The version is chosen before the helper creates the manager. The plan is then marked in
  // flight, which on 27 would log a wait; here not even that line appears.
  useMacOS(26);
  Manager& hider = hiddenUnderPackedCover();
  hider.sweepStart().setTightInFlight(true);
  hider.sweepStart().startSweepIfTight();
  EXPECT_EQ(logged("SWEEP"), 0);
  EXPECT_FALSE(sweepStarted(hider));
}

// One row of the own-icon check. The first three flags set the scene, and the last two say whether
// the bar is revealed and whether the armed setting is lost. Disarming goes together with exactly
// one notice.
struct PostCheckCase {
  const char* name;
  bool revalidating;
  bool eaten;
  bool packed;
  bool revealed;
  bool disarmed;
};

class OwnIconPostCheckTest : public ManagerWorldTest, public ::testing::WithParamInterface<PostCheckCase> {};

TEST_P(OwnIconPostCheckTest, RevealsWhenTheHideAteOurIcons) {
  const PostCheckCase& row = GetParam();
  defaults().set(HideSettings::kArmedKey, true);
  Manager& hider = makeManager();
  driver.runUntilIdle();
  hider.collapse(row.revalidating, false, nullptr);  // schedules the check
  ASSERT_TRUE(hider.collapsed());
  // Stretching the right edge after the hide succeeded lets the hide itself pass, so the delayed
  // check is what finds the icons covered.
  if (row.eaten) hider.cover->shownRegionForTesting()->maxX += 400;  // now over our own icons
  if (row.packed) hider.cover->packed().stateForTesting() = cover::TightState{};
  // The check falls after 0.5 s and no later than 0.6 s: the bar is still hidden at the first
  // mark, whatever the row, and the verdict is in at the second.
  driver.advance(0.5);
  EXPECT_TRUE(hider.collapsed());
  driver.advance(0.1);
  EXPECT_EQ(hider.collapsed(), !row.revealed);
  EXPECT_EQ(defaults().boolean(HideSettings::kArmedKey), !row.disarmed);
  if (row.disarmed) {
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices.front(), HideNotice::coverRefused(CoverRefusal::ownFramesUnreadable()));
  } else {
    EXPECT_TRUE(notices.empty());
  }
}

// A revalidating hide that ate our icons is still undone, but it keeps the setting armed and
// raises no notice. A packed cover is left up even when its region reaches over our icons.
INSTANTIATE_TEST_SUITE_P(AfterHide, OwnIconPostCheckTest,
                         ::testing::Values(PostCheckCase{"clear", false, false, false, false, false},
                                           PostCheckCase{"eaten", false, true, false, true, true},
                                           PostCheckCase{"eatenRevalidating", true, true, false, true, false},
                                           PostCheckCase{"packedIsLeftAlone", false, true, true, false, false}),
                         [](const ::testing::TestParamInfo<PostCheckCase>& info) { return std::string(info.param.name); });

TEST_F(DodiRerManagerAfterHideTest, BelowTwentySevenAnEatenIconWarnsOfThePlacement) {
  useMacOS(26);
  defaults().set(HideSettings::kArmedKey, true);
  Manager& hider = makeManager();
  int warnings = 0;
  hider.hooks.safeToCollapse = [] { return true; };
  // Below 27 this hook supplies the verdict on our icons. The outcome goes to onPlacementUnsafe
  // instead of the notices, while the setting is disarmed as on 27.
  hider.hooks.ownIconsEaten = [] { return true; };
  hider.hooks.onPlacementUnsafe = [&warnings] { ++warnings; };
  hider.collapse(false, false, nullptr);
  driver.advance(0.6);
  EXPECT_FALSE(hider.collapsed());
  EXPECT_EQ(warnings, 1);
  EXPECT_EQ(defaults().boolean(HideSettings::kArmedKey), false);
  EXPECT_TRUE(notices.empty());
}

TEST_F(DodiRerManagerAfterHideTest, AFailedHideAfterThePileReadLeavesItDisarmed) {
  driver.setNotch(1, 0);  // no notch and no Screen Recording: the hide is refused
  defaults().set(HideSettings::kArmedKey, true);
  Manager& hider = makeManager();
  int hotKeyChanges = 0;
  AppSettings::shared().onDeclutterHotKeyChange = [&hotKeyChanges] { ++hotKeyChanges; };
  driver.runUntilIdle();
  // Launched after the manager has settled, so the item is new to it when the hide begins by
  // reading the pile.
  launchHost(300, {"com.example.one"});
  hider.hideLeftOfSeparator();
  driver.advance(1);
  // The settings object is shared and the callback holds a reference to a local counter, so it
  // must be detached before the test returns.
  AppSettings::shared().onDeclutterHotKeyChange = nullptr;

  EXPECT_EQ(logged("Hide Icons Left Of"), 1);
  EXPECT_FALSE(hider.collapsed());
  EXPECT_EQ(defaults().boolean(HideSettings::kArmedKey), false);
  EXPECT_FALSE(AppSettings::shared().flag(HideSettings::kHotKeyEnabledKey, false));
  EXPECT_EQ(hotKeyChanges, 0);
  EXPECT_TRUE(hider.listMemory().members().empty());
}

TEST_F(DodiRerManagerAfterHideTest, AHideAfterThePileReadArmsTurnsTheHotKeyOnAndListsWhatItCovered) {
  Manager& hider = makeManager();
  int hotKeyChanges = 0;
  AppSettings::shared().onDeclutterHotKeyChange = [&hotKeyChanges] { ++hotKeyChanges; };
  driver.runUntilIdle();
  hider.hideReveal().hideAfterPileRead();
  ASSERT_TRUE(hider.collapsed());
  EXPECT_EQ(defaults().boolean(HideSettings::kArmedKey), true);
  EXPECT_TRUE(AppSettings::shared().flag(HideSettings::kHotKeyEnabledKey, false));
  EXPECT_EQ(hotKeyChanges, 1);

  // Items appear under the cover before the list step reads the bar.
  const CoverRegion region = *hider.cover->shownRegion();
  // Starting 10 pt inside the cover, the items begin at offsets 10, 34, 58, 82 and 106 from its
  // left edge.
  launchHost(region.minX + 10, {"com.example.one", "com.apple.menuextra.clock", "com.apple.menuextra.battery",
                                "menu-bar-overflow-indicator", "com.example.two"});
  // The list step reads the bar between 0.3 and 0.4 s after the hide. That delay is why items
  // launched after the hide are still picked up.
  driver.advance(0.3);
  EXPECT_TRUE(hider.listMemory().members().empty());
  driver.advance(0.1);
  // Two different filters apply. The covered keys keep the clock and the battery in bar order and
  // drop just the overflow indicator; the members drop the system's items as well.
  EXPECT_THAT(hider.listMemory().members(), UnorderedElementsAre("com.example.one", "com.example.two"));
  EXPECT_THAT(hider.listMemory().coveredKeys(), ::testing::ElementsAre("com.example.one", "com.apple.menuextra.clock",
                                                            "com.apple.menuextra.battery", "com.example.two"));
  AppSettings::shared().onDeclutterHotKeyChange = nullptr;

  // A second hide leaves a hot key that is already on alone.
  hider.reveal(__LINE__);
  hider.hideReveal().hideAfterPileRead();
  EXPECT_TRUE(hider.collapsed());
  EXPECT_EQ(hotKeyChanges, 1);
}

TEST_F(DodiRerManagerAfterHideTest, UnderAPackedPictureTheListStepTakesWhatThePlanCovered) {
  Manager& hider = hiddenUnderPackedCover();
  // None of these keys exists in the simulated bar, so finding them among the members proves the
  // step used the stored keys instead of reading the bar. The longer indicator name is filtered
  // out too.
  hider.listMemory().setCoveredKeysForTesting(
      {"com.example.a", "menu-bar-overflow-indicator-expanded", "com.apple.menuextra.now-playing", "com.example.b"});
  hider.hideReveal().hideAfterPileRead();
  driver.advance(0.4);
  EXPECT_THAT(hider.listMemory().members(), UnorderedElementsAre("com.example.a", "com.example.b"));
}

TEST_F(DodiRerManagerAfterHideTest, APileBarThatIsNotShownIsLeftAloneAndUnlogged) {
  Manager& hider = makeManager();
  hider.pileBar().setLastLineForTesting("kept");
  hider.pileBar().hide("a hide went up");
  // The first hide ran with no controller set by the test, this one runs with a controller that
  // was never shown. Both must leave the last line as it was.
  hider.pileBar().setControllerForTesting(std::make_unique<ApplePileBarController>());
  hider.pileBar().hide("a hide went up");
  EXPECT_EQ(logged("PILEBAR"), 0);
  EXPECT_EQ(hider.pileBar().lastLine(), "kept");
}

}  // namespace
