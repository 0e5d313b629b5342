// The questions the application's arrangement of our own icons asks the manager, and the
// bracket it puts around a run that moves them.

#include "menu-bar/manager/DodiRerManagerController.h"

#include "menu-bar/census/BarItemCache.h"
#include "menu-bar/cover/DodiRerCoverController.h"
#include "menu-bar/list/ListMemory.h"
#include "menu-bar/manager/HideReveal.h"
#include "menu-bar/manager/HideSettings.h"
#include "menu-bar/own-icons/OwnIconArrangement.h"
#include "menu-bar/sweep/DodiRerSweep.h"
#include "menu-bar/sweep/SweepDriver.h"
#include "menu-bar/sweep/SweepRuns.h"
#include "platform/Clock.h"
#include "platform/sim/AXWorld.h"
#include "tests/menu-bar/manager/ManagerTestWorld.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using managertest::ManagerWorldTest;
using platform::Rect;
using sim::AXNode;

// Two launched applications stand for the owners of foreign items, one with an ordinary identifier
// and one with an Apple one. A case sets their items, then puts its question to the arrangement
// object that hangs off a settled manager.
class DodiRerManagerArrangementTest : public ManagerWorldTest {
 protected:
  // Our icons' left edge in the cases below; other applications' items are placed around it.
  static constexpr double kOwnMinX = 250;

  void SetUp() override {
    ManagerWorldTest::SetUp();
    otherApp_ = driver.launchApp("com.example.other", "Other");
    applets_ = driver.launchApp("com.apple.fakeapplet", "Applet");
    driver.runUntilIdle();
  }

  // What Accessibility reports of the other application's items and of the Apple items.
  void itemsAt(const std::vector<Rect>& others, const std::vector<Rect>& applets = {}) {
    // Both trees are replaced on each call, so leaving out the applets empties the Apple
    // application's bar: itemsAt({at(300)}) after a call that put an applet at 340 leaves just the
    // item at 300.
    driver.setAXTree(otherApp_, extrasAt(others));
    driver.setAXTree(applets_, extrasAt(applets));
  }
  // Builds the smallest tree a reader of menu extras needs: an application whose extras bar holds
  // one pressable item per frame. With no frames the bar is still there, but has no children.
  static AXNode extrasAt(const std::vector<Rect>& frames) {
    AXNode bar;
    bar.role = "AXMenuBar";
    for (const Rect& frame : frames) {
      AXNode item;
      item.role = "AXMenuBarItem";
      item.frame = frame;
      item.actions = {"AXPress"};
      bar.children.push_back(item);
    }
    AXNode application;
    application.role = "AXApplication";
    application.extrasBar = {bar};
    return application;
  }
  // By default an item touches the bar's top and is 20 wide, so at(300) covers 300 to 320. The
  // cases rely on that right edge as much as on the left one.
  static Rect at(double minX, double width = 20, double minY = 0) { return Rect::make(minX, minY, width, 24); }
  static void arm(bool on) { defaults().set(HideSettings::kArmedKey, platform::Value(on)); }

  // The fixture keeps the manager and this hands out a reference to it, which ends with
  // manager.reset(). Running until idle lets its start-up work finish before a case looks at it.
  Manager& madeAndSettled() {
    Manager& made = makeManager();
    driver.runUntilIdle();
    return made;
  }

  pid_t otherApp_ = 0;
  pid_t applets_ = 0;
};

// --- Where a first arrangement goes ---

TEST_F(DodiRerManagerArrangementTest, FirstArrangeTargetIsTheItemAfterTheRightmostOtherIcon) {
  Manager& hider = madeAndSettled();
  // An item counts as right of ours by its right edge: at(240) ends at 260, past 250, while
  // at(100) ends at 120 and does not count. The answer is the left edge of the next item after the
  // rightmost such icon, so with others at 300 and 330 the search starts from 330 and gives 360.
  struct Case {
    const char* why;
    std::vector<Rect> others;
    std::vector<Rect> applets;
    std::optional<double> target;
    // Just the last case moves our edge. With ours at -50, the item at -30 would be the rightmost
    // other icon if it counted, and the answer would be 300 instead of none.
    double ownMinX = kOwnMinX;
  };
  // Items that do not stand on the bar sit where they would change the answer if they counted.
  const Case cases[] = {
      {"an Apple item after the rightmost other icon", {at(300)}, {at(340)}, 340},
      {"the nearest item after it, whoever owns it", {at(300), at(330)}, {at(360)}, 360},
      {"an other icon reaching over our left edge counts", {at(240)}, {at(280)}, 280},
      {"no other icon right of ours", {at(100)}, {at(340)}, std::nullopt},
      {"the other icon is the bar's rightmost", {at(5000)}, {at(340)}, std::nullopt},
      {"too low for the bar", {at(300)}, {at(325, 20, 5), at(350)}, 350},
      {"narrower than a point", {at(300)}, {at(321, 0.9), at(350)}, 350},
      {"left of the screen's edge", {at(-30)}, {at(300)}, std::nullopt, -50},
  };
  // One manager answers all the cases, though the items change after it was made and no case
  // refreshes its cache.
  for (const Case& c : cases) {
    itemsAt(c.others, c.applets);
    EXPECT_EQ(hider.ownIconArrangement().firstArrangeTarget(c.ownMinX), c.target) << c.why;
  }
}

TEST_F(DodiRerManagerArrangementTest, NothingIsArrangedBefore27OrWithoutTrust) {
  itemsAt({at(300)}, {at(340)});
  useMacOS(26);
  Manager& older = madeAndSettled();
  EXPECT_EQ(older.ownIconArrangement().firstArrangeTarget(kOwnMinX), std::nullopt);
  EXPECT_FALSE(older.ownIconArrangement().iconsWantArrange(kOwnMinX, {}));

  // The first manager goes before the system version changes, so that the second one is made under
  // 27 from the start.
  manager.reset();
  useMacOS(27);
  Manager& untrusted = madeAndSettled();
  // Trust is taken from a living manager and later given back to the same one, so the answer has
  // to follow the trust of the moment and not what held when the manager was made.
  driver.setAccessibilityTrusted(false);
  EXPECT_EQ(untrusted.ownIconArrangement().firstArrangeTarget(kOwnMinX), std::nullopt);
  EXPECT_FALSE(untrusted.ownIconArrangement().iconsWantArrange(kOwnMinX, {}));
  driver.setAccessibilityTrusted(true);
  // The items have not changed since the top of the test. Getting 340 here shows that the empty
  // answers above came from the version and the trust, not from an empty bar.
  EXPECT_EQ(untrusted.ownIconArrangement().firstArrangeTarget(kOwnMinX), 340);
}

// --- Whether our icons want arranging ---

TEST_F(DodiRerManagerArrangementTest, IconsWantArrangeReadsTheBarTheListAndTheLayout) {
  Manager& hider = madeAndSettled();
  using List = std::vector<std::string>;
  struct Case {
    const char* why;
    std::vector<Rect> others;
    List listed;
    List layout;
    bool wanted;
  };
  // With nothing listed the bar decides: someone must stand right of us and nobody left of us, so
  // at(100) beside at(300) refuses. An item at -30 ends at -10, off the screen, and does not count
  // as left. With items listed the layout decides instead: an Apple key such as the clock's is no
  // obstacle, another application's key is.
  const Case cases[] = {
      {"a new install with someone right of us", {at(300)}, {}, {}, true},
      {"nobody right of us", {at(100)}, {}, {}, false},
      {"someone left of us too, nothing learned", {at(100), at(300)}, {}, {}, false},
      {"listed items, a layout without others", {at(300)}, {"x"}, {"DodiRerManager.control", "app:com.apple.clock"}, true},
      {"listed items, a layout with another's icon", {at(300)}, {"x"}, {"DodiRerManager.control", "app:com.other"}, false},
      {"the only one right of us is too low", {at(300, 20, 5)}, {}, {}, false},
      {"the only one right of us is too narrow", {at(300, 0.9)}, {}, {}, false},
      {"off the screen's left edge it is not left of us", {at(-30), at(300)}, {}, {}, true},
  };
  for (const Case& c : cases) {
    itemsAt(c.others);
    // Defaults carry over from case to case, so an empty list has to remove the key. Storing an
    // empty array would be a different state: HideSettings::neverHidden() takes it for a member
    // list.
    if (c.listed.empty()) {
      defaults().remove(ListMemory::kMembersKey);
    } else {
      platform::ValueArray listed(c.listed.begin(), c.listed.end());
      defaults().set(ListMemory::kMembersKey, platform::Value(listed));
    }
    EXPECT_EQ(hider.ownIconArrangement().iconsWantArrange(kOwnMinX, c.layout), c.wanted) << c.why;
  }
}

TEST_F(DodiRerManagerArrangementTest, NoArrangingForThreeHundredSecondsAfterTheUsersReveal) {
  Manager& hider = madeAndSettled();
  itemsAt({at(300)});
  // The bar alone would say yes, as in the first case of the table above, so the refusal below
  // comes from the reveal. The limit is inclusive: at exactly 300 s the answer is still no, at
  // 300.5 s it is yes.
  hider.hideReveal().setUserRevealedAt(platform::Clock::now());
  driver.advance(300);
  EXPECT_FALSE(hider.ownIconArrangement().iconsWantArrange(kOwnMinX, {}));
  driver.advance(0.5);
  EXPECT_TRUE(hider.ownIconArrangement().iconsWantArrange(kOwnMinX, {}));
}

// --- What the manager tells of the bar ---

TEST_F(DodiRerManagerArrangementTest, ArrowOnMainBarOnlyWhileTheChevronIsOnTheFirstScreensBar) {
  Manager& hider = madeAndSettled();
  EXPECT_TRUE(hider.ownIconArrangement().arrowOnMainBar());

  // The side display lies to the right of the first one. Making its bar the active one moves our
  // icons there, and the run until idle lets that settle before the question is put.
  const auto side = driver.addDisplay(Rect::make(1440, 0, 1280, 800), 2, "Side");
  driver.setActiveBarDisplay(side);
  driver.runUntilIdle();
  EXPECT_FALSE(hider.ownIconArrangement().arrowOnMainBar()) << "our icons stand on the side display's bar";
  driver.setActiveBarDisplay(1);
  driver.runUntilIdle();
  EXPECT_TRUE(hider.ownIconArrangement().arrowOnMainBar());
}

TEST_F(DodiRerManagerArrangementTest, MainBarForeignKeysComeFromTheCacheAsItIs) {
  Manager& hider = madeAndSettled();
  // An emptied cache gives no answer at all rather than an empty set of keys, so a caller can tell
  // that nothing is known yet.
  hider.barCache().clear();
  EXPECT_EQ(hider.ownIconArrangement().mainBarForeignKeysCached(), std::nullopt);

  itemsAt({at(300)}, {at(340)});
  // The question does not fill the cache, so the refresh has to come after the items are placed
  // and before the keys are asked for.
  hider.refreshCache();
  const auto keys = hider.ownIconArrangement().mainBarForeignKeysCached();
  ASSERT_TRUE(keys);
  EXPECT_TRUE(keys->contains("app:com.example.other"));
  EXPECT_TRUE(keys->contains("app:com.apple.fakeapplet"));

  // Leaving out the applets takes the Apple item off the bar. A fresh read would lose its key, so
  // an unchanged answer can only come from the cache.
  itemsAt({at(300), at(330)});
  EXPECT_EQ(hider.ownIconArrangement().mainBarForeignKeysCached(), keys) << "no read of its own";
}

TEST_F(DodiRerManagerArrangementTest, NeverHiddenOnlyWithoutArmedKeyAndMemberList) {
  struct Case {
    const char* why;
    std::optional<platform::Value> armed;
    std::optional<platform::Value> members;
    bool neverHidden;
  };
  // For the armed key its presence decides, not its value: a stored false already means that
  // hiding was once set. The member list counts when it reads as an array of strings, even an
  // empty one; a bare string or an array holding a number is treated as if nothing were stored.
  const Case cases[] = {
      {"nothing stored", std::nullopt, std::nullopt, true},
      {"armed false still counts", platform::Value(false), std::nullopt, false},
      {"armed true", platform::Value(true), std::nullopt, false},
      {"an empty member list", std::nullopt, platform::Value(platform::ValueArray{}), false},
      {"a member list", std::nullopt, platform::Value(platform::ValueArray{"app:x"}), false},
      {"members of the wrong type", std::nullopt, platform::Value("app:x"), true},
      {"a list that is not all strings", std::nullopt, platform::Value(platform::ValueArray{1}), true},
  };
  // Both keys are cleared first because defaults outlive a case. Otherwise the armed value of the
  // third case would still answer for the fourth.
  for (const Case& c : cases) {
    defaults().remove(HideSettings::kArmedKey);
    defaults().remove(ListMemory::kMembersKey);
    if (c.armed) defaults().set(HideSettings::kArmedKey, *c.armed);
    if (c.members) defaults().set(ListMemory::kMembersKey, *c.members);
    EXPECT_EQ(HideSettings::neverHidden(), c.neverHidden) << c.why;
  }
}

// --- A run that moves our icons ---

TEST_F(DodiRerManagerArrangementTest, ARunLowersTheSweepAndItsEndLooksForOneAgain) {
  Manager& hider = madeAndSettled();
  // The sweep is put up by hand, by marking the bar collapsed and the spacer raised, because the
  // run's start has nothing to lower otherwise.
  ASSERT_NE(hider.sweepDriver().spacer(), nullptr);
  hider.hideReveal().setCollapsedForTesting(true);
  hider.sweepDriver().spacer()->stateForTesting().isUp = true;

  // One call does three things that are checked in turn: it notes the start time, sets the 90 s
  // cap and lowers the raised spacer. The clock stands still between the call and the check, so
  // the two times can be compared exactly.
  hider.ownIconArrangement().rehomeRunStarts();
  EXPECT_EQ(hider.sweepRuns().ownIconsMovingSince(), platform::Clock::now());
  ASSERT_TRUE(hider.sweepRuns().rehomeCapped());
  EXPECT_FALSE(hider.sweepDriver().spacer()->isUp()) << "a raised sweep steps down while our icons move";
  EXPECT_EQ(logged("SWEEP down  reason own icons moving"), 1);
  driver.advance(1);
  EXPECT_EQ(logged("SWEEP waits - our icons are being re-seated"), 1) << "the start 1 s later waits for the run";

  // The regular end clears both the start time and the cap. Advancing 100 s afterwards goes past
  // the 90 s at which a cap left behind would have written its line.
  hider.ownIconsMoved();
  EXPECT_FALSE(hider.sweepRuns().ownIconsMovingSince());
  EXPECT_FALSE(hider.sweepRuns().rehomeCapped());
  driver.advance(100);
  EXPECT_EQ(logged("SWEEP re-home run passed 90 s"), 0) << "the ended run's cap is gone";
}

TEST_F(DodiRerManagerArrangementTest, OwnIconsMovedWithoutARunStartsNoSweep) {
  Manager& hider = madeAndSettled();
  ASSERT_NE(hider.sweepDriver().spacer(), nullptr);
  hider.hideReveal().setCollapsedForTesting(true);
  // Without a packed picture a start of the sweep only notes that it waits for the plan.
  hider.sweepRuns().planReady();
  // Setting the time by hand opens a run without its cap and without lowering anything, so the
  // wait seen below comes from ownIconsMoved alone.
  hider.sweepRuns().setOwnIconsMovingSinceForTesting(platform::Clock::now());
  hider.ownIconsMoved();
  EXPECT_TRUE(hider.sweepRuns().waitingForPlan()) << "a run ended: the sweep is looked for";

  // The wait noted in the first half has to be gone before the second, or the check for no wait at
  // the end would see the old one.
  hider.sweepRuns().planReady();
  hider.ownIconArrangement().rehomeRunStarts();
  // Taking away the start time while the cap is still set gives the state under test: a cap
  // without an open run. ownIconsMoved must drop the cap here, yet not look for a sweep.
  hider.sweepRuns().setOwnIconsMovingSinceForTesting(std::nullopt);
  hider.ownIconsMoved();
  EXPECT_FALSE(hider.sweepRuns().waitingForPlan()) << "no run open: nothing more than the cap goes";
  EXPECT_FALSE(hider.sweepRuns().rehomeCapped());
  driver.advance(100);
  EXPECT_EQ(logged("SWEEP re-home run passed 90 s"), 0);
}

TEST_F(DodiRerManagerArrangementTest, TheCapEndsARunAtNinetySecondsAfterItsLatestStart) {
  Manager& hider = madeAndSettled();
  hider.ownIconArrangement().rehomeRunStarts();
  driver.advance(30);
  // A second start during a run moves the cap: it falls due at 30 + 90 = 120 s after the first
  // start, not at 90. The check at 119.99 s would already find a line if the first cap had stayed,
  // and the single line at 120 s shows that there is one cap, not two.
  hider.ownIconArrangement().rehomeRunStarts();
  driver.advance(89.99);
  EXPECT_EQ(logged("SWEEP re-home run passed 90 s - the sweep may come up"), 0);
  EXPECT_TRUE(hider.sweepRuns().ownIconsMovingSince());
  driver.advance(0.01);
  EXPECT_EQ(logged("SWEEP re-home run passed 90 s - the sweep may come up"), 1);
  EXPECT_FALSE(hider.sweepRuns().ownIconsMovingSince());

  // A cap that falls due once the manager is gone does nothing, not even its line.
  manager->ownIconArrangement().rehomeRunStarts();
  // The manager goes while its cap is still pending. The count stays at the 1 from above when the
  // 90 s have passed.
  manager.reset();
  driver.advance(90);
  EXPECT_EQ(logged("SWEEP re-home run passed 90 s - the sweep may come up"), 1);
}

}  // namespace
