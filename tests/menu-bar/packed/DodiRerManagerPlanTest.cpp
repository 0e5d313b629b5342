// The packed cover's request on the simulated desktop: the display, where the covered stretch
// starts, which items are in it with their routes, and what the shown cover hides.

#include "menu-bar/away/AwayWait.h"
#include "menu-bar/manager/DodiRerManagerController.h"

#include "menu-bar/census/BarItemCache.h"
#include "menu-bar/census/DodiRerBarGeometry.h"
#include "menu-bar/list/ListMemory.h"
#include "menu-bar/packed/PackedPlanning.h"
#include "menu-bar/packed/TightPlanLogic.h"
#include "menu-bar/replay/DrawnIconRoutes.h"
#include "menu-bar/sweep/DodiRerSweep.h"
#include "menu-bar/sweep/SweepDriver.h"
#include "platform/Clock.h"
#include "platform/Defaults.h"
#include "platform/Screen.h"
#include "platform/Time.h"
#include "platform/sim/AXWorld.h"
#include "tests/menu-bar/manager/ManagerTestWorld.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

using managertest::ManagerWorldTest;
using platform::Rect;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Not;

// Half the display plus half the notch, 720 + 90, with the notch in the middle of the display.
constexpr double kNotchRight = 810;  // the default 1440 pt display with its 180 pt notch

// Asks the planning for its request directly, without showing a cover. A test calls make() first,
// since the other helpers and the checks work on the manager it creates.
class PlanTest : public ManagerWorldTest {
 protected:
  Manager& make() {
    Manager& made = makeManager();
    driver.runUntilIdle();
    return made;
  }

  // Puts these readings in the cache as a fresh census would, so the plan does not re-read.
  void useCache(const std::vector<DodiRerBarItem>& items) {
    manager->barCache().replace(items);
    manager->barCache().stampRead(platform::Clock::now());
  }
  // The bundle identifier is the part of the key before the first colon: "com.busy:Sun" gives
  // "com.busy". A key without a colon is used whole.
  static DodiRerBarItem foreign(const std::string& key, Rect frame, std::optional<std::string> detail = {}) {
    DodiRerBarItem item;
    item.key = key;
    item.bundleID = key.substr(0, key.find(':'));
    item.appName = item.bundleID;
    item.detail = std::move(detail);
    item.identifier = key + ".id";
    item.frame = frame;
    return item;
  }

  // Keeps the request's order, so comparing the result with ElementsAre checks the order of the
  // items as well as their presence.
  static std::vector<std::string> ids(const packed::TightInputsPlan& plan) {
    std::vector<std::string> out;
    for (const auto& item : plan.inputs.items) out.push_back(item.id);
    return out;
  }
  static std::vector<std::string> keys(const packed::TightInputsPlan& plan) {
    std::vector<std::string> out;
    // An item without a key appears as "-" instead of being skipped, so the list stays in step
    // with ids().
    for (const auto& item : plan.inputs.items) out.push_back(item.key.value_or("-"));
    return out;
  }

  // A display without a camera housing, as the first one.
  void plainDisplay() {
    driver.setNotch(1, 0);
    driver.runUntilIdle();
  }
};

// --- Display and region ---

TEST_F(PlanTest, WithoutAnyDisplayThereIsNoRequest) {
  make();
  driver.removeDisplay(1);
  driver.runUntilIdle();
  EXPECT_FALSE(manager->packedPlanning().tightInputs().has_value());
  EXPECT_EQ(logged("PLAN no inputs - no screen, bar height or display for the main bar"), 1);
  // A missing display is a plain refusal. The mid-move mark is kept for a bar that is expected to
  // settle.
  EXPECT_FALSE(manager->packedPlanning().lastPlanRefusedMidMove());
}

TEST_F(PlanTest, OnANotchedDisplayTheRegionStartsRightOfTheHousingOrAtTheMenusEnd) {
  make();
  driver.launchApp("Busy", 3);
  const pid_t front = driver.launchApp("com.example.front", "Front");
  driver.activateApp(front);
  driver.runUntilIdle();
  struct Case {
    double menusEnd;
    double regionMinX;
  };
  // The region starts at the further right of the two edges: menus ending at 300 leave it at the
  // notch's 810, menus ending at 900 push it to 900.
  for (const Case& c : {Case{300, kNotchRight}, Case{900, 900}}) {
    SCOPED_TRACE(c.menusEnd);
    sim::AXNode menus{.role = "AXMenuBar"};
    // The one menu title starts at 200 and gets the width that puts its right edge on menusEnd:
    // 100 pt wide for 300, 700 pt wide for 900.
    menus.children.push_back(sim::AXNode{.role = "AXMenuBarItem", .title = "Window", .frame = Rect::make(200, 0, c.menusEnd - 200, 33)});
    driver.setAXTree(front, sim::AXNode{.role = "AXApplication", .menuBar = {menus}});
    const auto plan = manager->packedPlanning().tightInputs();
    ASSERT_TRUE(plan.has_value());
    EXPECT_EQ(plan->inputs.regionMinX, c.regionMinX);
    // The band runs from the region's start to the display's right edge: 630 pt wide from 810, 540
    // pt wide from 900.
    EXPECT_EQ(plan->band, Rect::make(c.regionMinX, 0, 1440 - c.regionMinX, 33));
  }
  // Bar items never pull a notched region left of where the menus said they end.
  EXPECT_EQ(logged("but bar items start at"), 0);
}

TEST_F(PlanTest, ItemsStandingLeftOfTheMenusEndMoveTheRegionLeft) {
  plainDisplay();
  make();
  driver.launchApp("Busy", 40);
  driver.setMenusEnd(60);  // the bar lets items stand over what the menus reading still claims
  driver.runUntilIdle();
  // Read from the planning, not taken as the 60 set above: the two differ here, and that
  // difference is what the test needs.
  const double menusEnd = manager->packedPlanning().planMenusMaxX();
  std::optional<double> first;
  for (const auto& frame : DodiRerBarGeometry::barItemFrames(platform::Screens::all().front())) {
    // Finds the leftmost item lying wholly left of the menus' end. Frames starting at or before 0
    // do not count.
    if (frame.maxX() <= menusEnd && frame.minX() > 0) first = std::min(first.value_or(frame.minX()), frame.minX());
  }
  // Without such an item the region would have no reason to move, and the checks below would prove
  // nothing.
  ASSERT_TRUE(first.has_value()) << "menus end " << menusEnd;

  const auto plan = manager->packedPlanning().tightInputs();
  ASSERT_TRUE(plan.has_value());
  // One point to the left of the first item, so that its left edge lies inside the region.
  EXPECT_EQ(plan->inputs.regionMinX, *first - 1);
  EXPECT_EQ(logged("PLAN the menus read ends at " + TightPlanLogic::number(menusEnd) + " but bar items start at " +
                   TightPlanLogic::number(*first) + " - region from " + TightPlanLogic::number(*first - 1)),
            1);
}

TEST_F(PlanTest, TheFirstPlansOnAnotherDisplayAreRefusedUntilTheBarHasStoodThereTwoSeconds) {
  make();
  const std::uint32_t second = driver.addDisplay(Rect::make(1440, 0, 1920, 1080), 2, "Side");
  driver.runUntilIdle();
  driver.setActiveBarDisplay(second);
  driver.runUntilIdle();
  ASSERT_TRUE(manager->awayWait().barAwayOnOtherScreen());

  // The first plan asked for on the new display starts the two-second wait, which is why the log
  // below gives an age of 0.0 s.
  EXPECT_FALSE(manager->packedPlanning().tightInputs().has_value());
  EXPECT_TRUE(manager->packedPlanning().lastPlanRefusedMidMove());
  EXPECT_EQ(logged("REFUSED plan: our buttons reached display " + std::to_string(second) +
                   "'s bar 0.0 s ago - they may still be moving"),
            1);
  driver.advance(1.9);
  EXPECT_FALSE(manager->packedPlanning().tightInputs().has_value());
  EXPECT_TRUE(manager->packedPlanning().lastPlanRefusedMidMove());
  EXPECT_EQ(logged("'s bar 1.9 s ago"), 1);

  // 1.9 s and 0.1 s make the full two seconds. The limit is inclusive, so the plan is accepted at
  // that moment.
  driver.advance(0.1);
  const auto plan = manager->packedPlanning().tightInputs();
  ASSERT_TRUE(plan.has_value());
  EXPECT_FALSE(manager->packedPlanning().lastPlanRefusedMidMove());
  EXPECT_EQ(plan->inputs.screen.number, second);
  EXPECT_THAT(ids(*plan), Contains("o0"));

  // Home again: the next stay away starts its wait afresh.
  driver.setActiveBarDisplay(std::nullopt);
  driver.runUntilIdle();
  ASSERT_FALSE(manager->awayWait().barAwayOnOtherScreen());
  (void)manager->packedPlanning().tightInputs();
  // The plan above was asked for only for its effect: planning with the bar at home forgets when
  // it was first seen away. Otherwise a later stay could count time from this one and skip its
  // wait.
  EXPECT_FALSE(manager->awayWait().seen().has_value());
}

// --- Items and routes ---

TEST_F(PlanTest, ForeignItemsComeFirstWithTheirKeysAndRoutesThenOurOwnIcons) {
  make();
  driver.launchApp("Busy", 2);
  driver.setMenusEnd(300);
  driver.runUntilIdle();
  const auto plan = manager->packedPlanning().tightInputs();
  ASSERT_TRUE(plan.has_value());
  const auto& items = plan->inputs.items;
  ASSERT_GE(items.size(), 3u);
  std::size_t foreignCount = 0;
  // The number in an id is the item's place in the whole cache, so skipped items leave holes: if
  // the first two are left out, the request begins with "x2". foreignCount follows the place in
  // the request instead.
  for (std::size_t i = 0; i < manager->barCache().items().size(); ++i) {
    const auto& cached = manager->barCache().items()[i];
    // An item belongs to the region by its middle, not by its left edge.
    if (cached.frame.midX() < kNotchRight) continue;
    const std::string id = "x" + std::to_string(i);
    ASSERT_LT(foreignCount, items.size());
    EXPECT_EQ(items[foreignCount].id, id);
    EXPECT_EQ(items[foreignCount].key, cached.key);
    EXPECT_EQ(items[foreignCount].frame, cached.frame);
    const auto& route = plan->routes.at(id);
    EXPECT_EQ(route.kind, replay::TightRoute::Kind::foreign);
    EXPECT_EQ(route.key, cached.key);
    EXPECT_EQ(route.bundleID, cached.bundleID);
    EXPECT_EQ(route.minX, cached.frame.minX());
    ++foreignCount;
  }
  ASSERT_GT(foreignCount, 0u);
  const auto buttons = ownButtons(*manager);
  // Nothing but the foreign items and our buttons is in the request, and none of our buttons was
  // dropped.
  ASSERT_EQ(items.size(), foreignCount + buttons.size());
  const auto bounds = platform::Screens::displayBounds(1);
  ASSERT_TRUE(bounds.has_value());
  for (std::size_t j = 0; j < buttons.size(); ++j) {
    const auto& own = items[foreignCount + j];
    EXPECT_EQ(own.id, "o" + std::to_string(j));
    EXPECT_EQ(own.key, "own:" + std::to_string(j));
    EXPECT_TRUE(own.isOwn);
    // The request takes only the horizontal place and width from the button; the top comes from
    // the display and the height is the bar's full 33 pt. The route below keeps the button's frame
    // as it was reported.
    EXPECT_EQ(own.frame, Rect::make(buttons[j].frame.minX(), bounds->minY(), buttons[j].frame.width(), 33));
    const auto& route = plan->routes.at(own.id);
    EXPECT_EQ(route.kind, replay::TightRoute::Kind::own);
    EXPECT_EQ(route.button, buttons[j].button);
    EXPECT_EQ(route.frame, buttons[j].frame);
  }
  // With each item's route already looked up by id, equal sizes mean there are no routes left over
  // for items outside the request.
  EXPECT_EQ(plan->routes.size(), items.size());
  // Fewer than five own icons: the log says which were kept.
  EXPECT_EQ(logged("PLAN own icons: 2 listed, 2 kept (region from 810.0): Quorvel "), 1);
}

TEST_F(PlanTest, NarrowUnreadableAndBorderlineForeignFramesAreTakenOnlyWhenSound) {
  make();
  // Neither value orders like a real coordinate: each comparison with NaN is false, and an
  // infinite width has no usable middle. Such frames have to be dropped by a check of their own.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  useCache({
      foreign("a:exact", Rect::make(kNotchRight - 10, 0, 20, 24)),  // middle exactly at the region's start
      foreign("a:left", Rect::make(kNotchRight - 12, 0, 20, 24)),   // middle just left of it
      foreign("a:sliver", Rect::make(900, 0, 0.5, 24)),
      foreign("a:nan", Rect::make(nan, 0, 20, 24)),
      foreign("a:huge", Rect::make(900, 0, inf, 24)),
      foreign("a:plain", Rect::make(950, 0, 22, 24)),
  });
  const auto plan = manager->packedPlanning().tightInputs();
  ASSERT_TRUE(plan.has_value());
  EXPECT_EQ(plan->inputs.regionMinX, kNotchRight);
  EXPECT_THAT(keys(*plan), ElementsAre("a:exact", "a:plain", "own:0", "own:1"));
  // The middles decide the first two: 800 + 10 is exactly 810 and is in, 798 + 10 is 808 and is
  // out. The surviving ids stay 0 and 5, the places in the cache, and are not renumbered.
  EXPECT_THAT(ids(*plan), ElementsAre("x0", "x5", "o0", "o1"));
}

TEST_F(PlanTest, AnItemOnTheOverflowArrowIsLeftOutButCountsAsCovered) {
  make();
  // Enough icons to overflow the bar, so that the simulated desktop shows its arrow.
  driver.launchApp("Crowd", 80);
  driver.runUntilIdle();
  const auto arrow = DodiRerBarGeometry::dodiRerAgentGeometry().overflowFrame;
  ASSERT_TRUE(arrow.has_value());
  // Half the narrower width over the arrow is on it; less is not.
  useCache({
      foreign("a:on", Rect::make(arrow->minX() - 10, 0, 20, 24)),
      foreign("a:beside", Rect::make(arrow->maxX() - 9, 0, 20, 24)),
      foreign("a:clear", Rect::make(arrow->maxX() + 40, 0, 20, 24)),
      // Too narrow for the request, yet wholly on the arrow: covered all the same.
      foreign("a:sliver", Rect::make(arrow->midX(), 0, 0.5, 24)),
  });
  // "a:on" lies over the arrow with 10 of its 20 pt, exactly half, and "a:beside" with 9, which is
  // too little.
  const auto plan = manager->packedPlanning().tightInputs();
  ASSERT_TRUE(plan.has_value());
  EXPECT_THAT(keys(*plan), Not(Contains("a:on")));
  EXPECT_THAT(keys(*plan), Not(Contains("a:sliver")));
  EXPECT_THAT(keys(*plan), Contains("a:beside"));
  // Left out of the request but remembered by the plan, in cache order, so that noteCovered can
  // add them to the keys the cover hides.
  EXPECT_THAT(manager->packedPlanning().lastPlanStackedInPile(), ElementsAre("a:on", "a:sliver"));
  EXPECT_EQ(plan->inputs.appleArrow, arrow);

  // noteCovered gets only ids and looks their keys up in the drawn routes, so the plan's routes
  // must be in place before it is called.
  manager->drawnIcons().routesForTesting() = plan->routes;
  DodiRerTightCoverPlan::Layout layout;
  // "x2" is the item at place 2 in the cache, "a:clear". The result below is its key followed by
  // the two that were on the arrow.
  layout.hidden = {"x2", "o0"};  // own icons are never covered keys
  manager->packedPlanning().noteCovered(layout);
  EXPECT_THAT(manager->listMemory().coveredKeys(), ElementsAre("a:clear", "a:on", "a:sliver"));
}

TEST_F(PlanTest, OwnIconsOnTheArrowAreLeftOutOnlyWhileSomeAreNot) {
  make();
  driver.launchApp("Crowd", 80);
  driver.setMenusEnd(300);
  driver.runUntilIdle();
  const auto arrow = DodiRerBarGeometry::dodiRerAgentGeometry().overflowFrame;
  ASSERT_TRUE(arrow.has_value());
  // Held at 1400 so that the 20 pt item ends by 1420, inside the 1440 pt display, however far
  // right the arrow stands.
  const double clearX = std::min(arrow->maxX() + 60, 1400.0);
  useCache({foreign("a:plain", Rect::make(clearX, 0, 20, 24))});
  struct Case {
    // One entry for each of our buttons, in order: true places that button on the arrow.
    std::vector<bool> onArrow;
    std::vector<std::string> ids;
  };
  const std::vector<Case> cases = {
      {{true, false}, {"x0", "o1"}},
      {{false, true}, {"x0", "o0"}},
      {{true, true}, {"x0", "o0", "o1"}},  // every one on it is a misreading
  };
  for (const Case& c : cases) {
    // The case and the arrow's frame are captured by value. The hook stays on the manager after
    // this pass and must not refer to the loop's variables.
    manager->hooks.coverOwnIconButtons = [this, c, arrow = *arrow] {
      auto buttons = ownButtons(*manager);
      for (std::size_t j = 0; j < buttons.size() && j < c.onArrow.size(); ++j) {
        // Buttons off the arrow get places of their own, 1000, 1030 and so on, so that they do not
        // share a frame.
        buttons[j].frame = c.onArrow[j] ? arrow : Rect::make(1000 + 30.0 * j, 0, 24, 24);
      }
      return buttons;
    };
    const auto plan = manager->packedPlanning().tightInputs();
    ASSERT_TRUE(plan.has_value());
    EXPECT_EQ(ids(*plan), c.ids);
  }
  // One entry for each of the first two cases. When both icons seem to be on the arrow, neither is
  // left out and nothing is logged.
  EXPECT_EQ(logged("PLAN left out our icons in Apple's pile: o0"), 1);
  EXPECT_EQ(logged("PLAN left out our icons in Apple's pile: o1"), 1);
}

TEST_F(PlanTest, TheGapCapSettingIsHeldBetweenTwoAndSixteenAndAWrongTypeReadsAsTheDefault) {
  make();
  struct Case {
    platform::Value setting;
    double capPt;
  };
  // Numbers outside the range move to its nearer end: 0 becomes 2 and 40 becomes 16. A text or a
  // fraction is not clamped or rounded but replaced by the default of 5.
  const std::vector<Case> cases = {{platform::Value(0), 2}, {platform::Value(40), 16}, {platform::Value(5), 5},
                                   {platform::Value("wide"), 5}, {platform::Value(2.5), 5}};
  for (const Case& c : cases) {
    defaults().set("settings.dodiRerTightGapCap", c.setting);
    const auto plan = manager->packedPlanning().tightInputs();
    ASSERT_TRUE(plan.has_value());
    EXPECT_EQ(plan->inputs.capPt, c.capPt);
  }
}

// --- Refusals ---

TEST_F(PlanTest, RefusalsWhenOurIconsOrTheForeignItemsAreOffThisBar) {
  make();
  // Every foreign item left of the region: the bar is taken to be moving.
  useCache({foreign("a:left", Rect::make(100, 0, 20, 24))});
  // The only foreign item has its middle at 110, far left of the region's start at 810, so no
  // foreign item is left on this bar.
  EXPECT_FALSE(manager->packedPlanning().tightInputs().has_value());
  EXPECT_TRUE(manager->packedPlanning().lastPlanRefusedMidMove());
  EXPECT_EQ(logged("REFUSED plan: every foreign item is off this screen's bar - the bar is moving screens"), 1);

  // Our icons right of this display.
  useCache({foreign("a:plain", Rect::make(950, 0, 20, 24))});
  manager->hooks.coverOwnIconButtons = [this] {
    auto buttons = ownButtons(*manager);
    // Beyond the display's right edge at 1440. The foreign item at 950 is on the bar, so this
    // refusal can only be about our own icons.
    for (std::size_t j = 0; j < buttons.size(); ++j) buttons[j].frame = Rect::make(1500 + 30.0 * j, 0, 24, 24);
    return buttons;
  };
  EXPECT_FALSE(manager->packedPlanning().tightInputs().has_value());
  EXPECT_TRUE(manager->packedPlanning().lastPlanRefusedMidMove());
  EXPECT_EQ(logged("REFUSED plan: our own icons [\"o0\", \"o1\"] are off this screen's bar - the bar is moving screens"), 1);

  // None of our icons in the region at all.
  manager->hooks.coverOwnIconButtons = [] { return std::vector<ownicons::OwnIconButton>{}; };
  EXPECT_FALSE(manager->packedPlanning().tightInputs().has_value());
  // An empty list is no sign of a bar on its way to another screen, so the mid-move mark from the
  // refusal before is taken back. The one item in the log is the foreign one.
  EXPECT_FALSE(manager->packedPlanning().lastPlanRefusedMidMove());
  EXPECT_EQ(logged("PLAN no inputs - none of our own icons in the list (1 items)"), 1);
}

// --- The test switch ---

TEST_F(PlanTest, TheUnlistSwitchLeavesMatchingItemsOutOnlyWhenItsFileIsSafe) {
  make();
  useCache({foreign("com.busy:Sun", Rect::make(900, 0, 20, 24)),
            foreign("com.tool:Moon", Rect::make(950, 0, 20, 24), "Stra\u00dfe ÉCLAIR")});
  // The word matches only the second item's detail, once it is trimmed and compared without regard
  // to case. That must work for É and é too, not just for ASCII letters.
  const std::string path = writeFile("Library/Logs/Quorvel-diag/TEST_UNLIST", "  éclair\n");
  // Set explicitly, because the mode a new file gets depends on the process's umask.
  ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
  auto plan = manager->packedPlanning().tightInputs();
  ASSERT_TRUE(plan.has_value());
  EXPECT_THAT(keys(*plan), ElementsAre("com.busy:Sun", "own:0", "own:1"));
  EXPECT_EQ(logged("TEST left com.tool:Moon out of the list at 950.0..970.0"), 1);

  // A file others may write, a link or an oversized file is not a request.
  ASSERT_EQ(::chmod(path.c_str(), 0620), 0);
  plan = manager->packedPlanning().tightInputs();
  ASSERT_TRUE(plan.has_value());
  // Both foreign items and both of our own: the request is complete, as if there were no file.
  EXPECT_EQ(plan->inputs.items.size(), 4u);

  // "sun" would match com.busy:Sun, so if the link were followed, that item would be missing from
  // the count below.
  const std::string target = writeFile("elsewhere", "sun");
  // The path has to be free first, because symlink fails if something already exists there.
  ASSERT_EQ(::unlink(path.c_str()), 0);
  ASSERT_EQ(::symlink(target.c_str(), path.c_str()), 0);
  plan = manager->packedPlanning().tightInputs();
  ASSERT_TRUE(plan.has_value());
  EXPECT_EQ(plan->inputs.items.size(), 4u);

  // Removes the link itself and leaves its target alone, so the next write creates an ordinary
  // file here.
  ASSERT_EQ(::unlink(path.c_str()), 0);
  // Trimmed, the text would again be "sun" and match an item, but the file is 3 + 5000 = 5003
  // bytes long.
  writeFile("Library/Logs/Quorvel-diag/TEST_UNLIST", "sun" + std::string(5000, ' '));
  plan = manager->packedPlanning().tightInputs();
  ASSERT_TRUE(plan.has_value());
  EXPECT_EQ(plan->inputs.items.size(), 4u);
  // Still the single entry from the accepted file: none of the three later forms left anything
  // out.
  EXPECT_EQ(logged("TEST left"), 1);
}

TEST_F(PlanTest, TheUnlistWordIsTrimmedOfEveryKindOfWhiteSpaceAndLineBreak) {
  make();
  useCache({foreign("com.busy:Sun", Rect::make(900, 0, 20, 24)), foreign("com.tool:Moon", Rect::make(950, 0, 20, 24))});
  // An ideographic space and a no-break space before, a paragraph separator and a next-line after.
  const std::string path =
      writeFile("Library/Logs/Quorvel-diag/TEST_UNLIST", "\u3000\u00a0moon\u2029\u0085");
  ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
  const auto plan = manager->packedPlanning().tightInputs();
  ASSERT_TRUE(plan.has_value());
  // Any blank still attached to "moon" would keep it from matching the key, so the missing item
  // shows that both ends were trimmed.
  EXPECT_THAT(keys(*plan), ElementsAre("com.busy:Sun", "own:0", "own:1"));
  EXPECT_EQ(logged("TEST left com.tool:Moon out of the list at 950.0..970.0"), 1);
}

TEST(TightPlanLogicTest, AWordThatIsNotUtf8OrOnlyBlankIsNoWord) {
  // Only blanks, so trimming leaves an empty word, which is the same as having no request.
  EXPECT_EQ(TightPlanLogic::requestWord("\u00A0\u2029"), "");
  // The byte 0xff cannot occur in UTF-8. The whole text is rejected; the readable "sun" after it
  // is not rescued.
  EXPECT_EQ(TightPlanLogic::requestWord("\xff sun"), "");
}

// --- What the shown cover hides ---

TEST_F(PlanTest, CoveredKeysAreReplacedUnlessTheSweepIsMovingItems) {
  make();
  manager->drawnIcons().routesForTesting().clear();
  replay::TightRoute route;
  route.kind = replay::TightRoute::Kind::foreign;
  route.key = "b:second";
  // The map stores a copy, so the same variable can be given another key for "x0" without changing
  // this entry.
  manager->drawnIcons().routesForTesting()["x1"] = route;
  route.key = "a:first";
  manager->drawnIcons().routesForTesting()["x0"] = route;
  // Emptied so that no keys from the arrow are added and the result comes from the layout alone.
  manager->packedPlanning().setLastPlanStackedInPileForTesting({});
  manager->listMemory().setCoveredKeysForTesting({"c:before"});
  DodiRerTightCoverPlan::Layout layout;
  // "x1" stands before "x0" to show that keys follow the layout's order and are not sorted. "u0"
  // has no route, so it gives no key.
  layout.hidden = {"x1", "x0", "u0"};

  manager->packedPlanning().noteCovered(layout);
  EXPECT_THAT(manager->listMemory().coveredKeys(), ElementsAre("b:second", "a:first"));

  // "a:first" is also among the hidden ids, so the merged list must name it once and not twice.
  manager->listMemory().setCoveredKeysForTesting({"c:before", "a:first"});
  manager->sweepDriver().setSpacerForTesting(std::make_unique<DodiRerSweep>());
  // Sets exactly one of the two flags in each pass, since either alone must keep the earlier keys.
  // The second pass starts from the first one's merged list and must leave it unchanged.
  for (const bool settling : {true, false}) {
    manager->sweepDriver().spacer()->stateForTesting().isSettling = settling;
    manager->sweepDriver().spacer()->stateForTesting().isUp = !settling;
    manager->packedPlanning().noteCovered(layout);
    EXPECT_THAT(manager->listMemory().coveredKeys(), ElementsAre("a:first", "b:second", "c:before"));
  }
  // The last pass already left isSettling false, so with this both flags are off and the keys are
  // replaced again.
  manager->sweepDriver().spacer()->stateForTesting().isUp = false;
  layout.hidden = {};
  manager->packedPlanning().noteCovered(layout);
  // A layout that hides nothing empties the list, which shows that the earlier keys last only as
  // long as the sweep is settling or up.
  EXPECT_THAT(manager->listMemory().coveredKeys(), IsEmpty());
}

}  // namespace
