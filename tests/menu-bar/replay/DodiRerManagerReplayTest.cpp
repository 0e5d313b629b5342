// Presses on icons the packed cover draws, on the simulated desktop: a press and release on a
// drawn icon of another application reaches its real item under the cover, and the ways that
// stop short or fall back.

#include "menu-bar/manager/DodiRerManagerController.h"

#include "menu-bar/census/BarItemCache.h"
#include "menu-bar/cover/DodiRerCoverController.h"
#include "menu-bar/cover/DodiRerCoverPanel.h"
#include "menu-bar/manager/HideSettings.h"
#include "menu-bar/manager/ItemOpening.h"
#include "menu-bar/packed/PackedCover.h"
#include "menu-bar/replay/DodiRerClickReplay.h"
#include "menu-bar/replay/DrawnIconRoutes.h"
#include "menu-bar/sweep/DodiRerSweep.h"
#include "menu-bar/sweep/SweepDriver.h"
#include "menu-bar/sweep/SweepStart.h"
#include "platform/HIDSystem.h"
#include "platform/ProcessInfo.h"
#include "platform/StatusButton.h"
#include "platform/StatusItem.h"
#include "platform/SystemLog.h"
#include "platform/WindowServer.h"
#include "platform/sim/InputWorld.h"
#include "tests/menu-bar/manager/ManagerTestWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using managertest::ManagerWorldTest;
using platform::Point;
using platform::Rect;
using Route = replay::TightRoute;

// Counts captured entries, not occurrences: an entry that holds the fragment twice still adds one.
// The tests use it with a whole line to prove one message, or with the common start "Tarnfold:
// replay" to prove that no replay was cancelled or cut short.
int systemLogged(const std::string& fragment) {
  int count = 0;
  for (const auto& entry : platform::SystemLog::capturedForTesting()) {
    if (entry.text.find(fragment) != std::string::npos) ++count;
  }
  return count;
}

// Fixture for replays on the simulated desktop. A test first calls hideOverBusy(), then presses
// either through the driver, as a user would, or straight through the cover's hooks, which allows
// ids the cover never drew. Time moves when the test advances the driver, so states between press
// and post can be checked exactly.
class ReplayTest : public ManagerWorldTest {
 protected:
  void SetUp() override {
    ManagerWorldTest::SetUp();
    sim::InputWorld::shared().reset();
  }
  void TearDown() override {
    // The simulated input world is cleared before the base takes its own world down, the reverse
    // of the order in SetUp.
    sim::InputWorld::shared().reset();
    ManagerWorldTest::TearDown();
  }

  // Busy's five items hidden under a packed cover, as the application hides them.
  void hideOverBusy() {
    // The setting is in place before the manager is made and before the collapse that depends on
    // it.
    defaults().set(HideSettings::kTightSpacingKey, true);
    // Busy is launched once per test. A test that calls this helper again, after releasing its
    // manager, gets a new manager over the same process, so busy_ and the events already delivered
    // to it stay valid for comparison.
    if (busy_ == 0) busy_ = driver.launchApp("Busy", 5);
    makeManager();
    driver.runUntilIdle();
    // Both scripts must be ready before collapse() starts the hide, which then runs to its end in
    // runUntilIdle().
    scriptAgreeingPhotographs();
    scriptPackedHide();
    manager->collapse(false, true, {});
    driver.runUntilIdle();
    // A failed ASSERT leaves this helper but not the test that called it, so the tests check again
    // that they found a drawn icon before they index into the list.
    ASSERT_TRUE(manager->sweepStart().packedLayoutShowing());
    ASSERT_TRUE(manager->drawnIcons().band().has_value());
  }

  // Long enough for a replay's waits and its post.
  void settle() { driver.advance(0.5); }

  // Needs a live manager with a cover, so call it after hideOverBusy() and not after
  // manager.reset().
  DodiRerCoverController& cover() { return *manager->cover; }

  // The drawn icons of other applications, left to right.
  std::vector<DodiRerTightPlan::Placement> foreignDrawn() {
    std::vector<DodiRerTightPlan::Placement> found;
    if (!manager->cover || !cover().packed().state()) return found;
    for (const auto& placement : cover().packed().state()->layout.drawn) {
      const auto& routes = manager->drawnIcons().routes();
      const auto route = routes.find(placement.id);
      if (route != routes.end() && route->second.kind == Route::Kind::foreign) found.push_back(placement);
    }
    return found;
  }

  // Where the cover draws an icon, in global points.
  Point drawnPoint(const DodiRerTightPlan::Placement& placement) {
    // The panel's frame is in AppKit coordinates, which count up from the bottom, so it is flipped
    // with the height of the first screen. The x of the placement is used as it stands.
    const Rect panel = platform::ScreenSpace::globalFromAppKit(cover().panel()->frame(),
                                                               platform::Screens::all().front().frame.height());
    // Rounded to whole points, so that a test can later compare the pointer's position with this
    // point for equality.
    return {std::round(placement.dest.midX()), std::round(panel.midY())};
  }

  // The user clicks the drawn icon on the cover.
  void clickDrawn(const DodiRerTightPlan::Placement& placement, sim::MouseButton button = sim::MouseButton::left) {
    driver.postClick(drawnPoint(placement), button);
  }

  // Our own button events that reached a window of `pid`.
  std::vector<platform::SystemEvent> ourClicksReaching(pid_t pid) const {
    std::vector<platform::SystemEvent> found;
    for (const auto& event : driver.deliveredButtonEvents()) {
      // Compares the source process with our own, which keeps out clicks that came from elsewhere.
      if (event.sourceUnixProcessID != platform::ProcessInfo::processIdentifier()) continue;
      const auto window = platform::WindowServer::window(static_cast<std::uint32_t>(event.windowUnderPointer));
      if (window && window->ownerPid == pid) found.push_back(event);
    }
    return found;
  }

  // The window of Busy's real item with that key.
  std::optional<platform::WindowInfo> realItemWindow(const std::string& key) {
    const auto item = std::ranges::find_if(manager->barCache().items(), [&](const auto& each) { return each.key == key; });
    if (item == manager->barCache().items().end()) return std::nullopt;
    const Point middle{item->frame.midX(), item->frame.midY()};
    for (const auto& window : platform::WindowServer::windowList(platform::WindowListOption::onScreenOnly)) {
      if (window.ownerPid == busy_ && window.bounds.contains(middle)) return window;
    }
    return std::nullopt;
  }

  // A menu of Busy's hanging below the bar, as after its item was clicked.
  void openBusyMenu() {
    sim::SimWindow menu;
    menu.number = driver.desktop().nextWindowNumber();
    menu.ownerPid = busy_;
    menu.ownerName = "Busy";
    menu.layer = 101;
    menu.bounds = Rect::make(900, 40, 200, 300);
    menu.name = "Busy menu";
    auto& windows = driver.desktop().windows();
    // Put at the start of the desktop's window list, ahead of the windows already there.
    windows.insert(windows.begin(), std::move(menu));
  }

  // Zero means Busy has not been launched yet; hideOverBusy() tests for that.
  pid_t busy_ = 0;
};

TEST_F(ReplayTest, AClickOnADrawnIconReachesTheRealItemUnderTheCover) {
  hideOverBusy();
  const auto drawn = foreignDrawn();
  ASSERT_FALSE(drawn.empty());
  // A copy, so the key and kind stay at hand whatever happens to the route table during the
  // replay.
  const Route route = manager->drawnIcons().routes().at(drawn.front().id);
  const auto real = realItemWindow(route.key);
  ASSERT_TRUE(real.has_value());
  const Point start = drawnPoint(drawn.front());

  // The second pass presses the same icon while its key is still marked as opened. It replays all
  // the same, because no menu of Busy's is open; compare
  // ASecondClickWhileTheItemsMenuIsOpenReplaysNothing.
  for (const auto button : {sim::MouseButton::left, sim::MouseButton::right}) {
    const bool right = button == sim::MouseButton::right;
    SCOPED_TRACE(right ? "right" : "left");
    // Delivered events pile up over both passes, so each pass measures from its own starting
    // count: 0 for the left button, 2 for the right when the first pass succeeded.
    const std::size_t before = ourClicksReaching(busy_).size();
    clickDrawn(drawn.front(), button);
    // Checked before any time passes: the release alone starts the replay and makes the panel let
    // clicks through. Without that the posted click would land on the cover instead of the item
    // beneath it.
    EXPECT_TRUE(manager->drawnIcons().replayingClick());
    EXPECT_TRUE(cover().panel()->ignoresMouseEvents());
    settle();

    const auto reached = ourClicksReaching(busy_);
    ASSERT_EQ(reached.size(), before + 2);
    // The press has type 1 for left and 3 for right, and its release follows as 2 or 4.
    EXPECT_EQ(reached[before].type, right ? 3u : 1u);
    EXPECT_EQ(reached[before + 1].type, right ? 4u : 2u);
    EXPECT_EQ(reached[before].windowUnderPointer, real->number);
    // The target's x is the middle of the real item's window, not of the drawn icon, while its y
    // is the middle of the band.
    EXPECT_EQ(reached[before].location,
              (Point{std::round(real->bounds.midX()), std::round(manager->drawnIcons().band()->midY())}));
    // The pointer is back where the user clicked and the cover catches clicks again.
    EXPECT_EQ(driver.desktop().pointer(), start);
    EXPECT_FALSE(cover().panel()->ignoresMouseEvents());
    EXPECT_FALSE(manager->drawnIcons().replayingClick());
    EXPECT_EQ(manager->drawnIcons().openedForeignGlyph(), route.key);
    EXPECT_FALSE(manager->drawnIcons().pendingReplay().has_value());
    EXPECT_EQ(systemLogged("Tarnfold: replay"), 0);
  }
}

TEST_F(ReplayTest, APressOnOurOwnDrawnIconClicksOurButton) {
  hideOverBusy();
  auto item = platform::StatusBar::system().statusItem(20);
  int clicks = 0;
  item->button()->setAction([&clicks](const platform::Event&) { ++clicks; });
  // A leftover press is planted here, so that the check after the click shows that pressing our
  // own icon clears it.
  manager->drawnIcons().setPendingReplayForTesting(DrawnIconRoutes::PendingReplay{"x0", "stale", "Busy"});
  Route own;
  own.kind = Route::Kind::own;
  own.button = item->button();
  // The cover draws no "o9"; the route is planted by hand and the hooks are called directly with
  // its id.
  manager->drawnIcons().routesForTesting()["o9"] = own;

  cover().hooks.onTightClicked("o9", false);
  // Our own button acts on the press. The release below finds nothing pending and must not click a
  // second time, hence the count stays at 1.
  EXPECT_EQ(clicks, 1);
  EXPECT_FALSE(manager->drawnIcons().pendingReplay().has_value());
  cover().hooks.onTightReleased("o9", false);
  settle();
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(ourClicksReaching(busy_).empty());
}

TEST_F(ReplayTest, APressOnADrawnIconWithoutARouteRevealsTheIcons) {
  hideOverBusy();
  // Planted to show that a press which finds no route still discards an earlier pending one.
  manager->drawnIcons().setPendingReplayForTesting(DrawnIconRoutes::PendingReplay{"x0", "stale", "Busy"});

  cover().hooks.onTightClicked("nowhere", false);
  EXPECT_FALSE(manager->drawnIcons().pendingReplay().has_value());
  // With no route to follow, the press falls back to showing the icons themselves. The reveal also
  // empties the route table, so the release that follows has nothing to act on.
  EXPECT_FALSE(manager->collapsed());
  EXPECT_TRUE(manager->drawnIcons().routes().empty());
  cover().hooks.onTightReleased("nowhere", false);
  settle();
  EXPECT_TRUE(ourClicksReaching(busy_).empty());
}

// A press and its release belong together only on the same icon with the same button.
TEST_F(ReplayTest, OnlyAReleaseOnTheSameIconWithTheSameButtonReplays) {
  hideOverBusy();
  const auto drawn = foreignDrawn();
  ASSERT_GE(drawn.size(), 2u);
  const std::string first = drawn[0].id;
  const std::string second = drawn[1].id;
  Route unlisted;
  unlisted.kind = Route::Kind::unlisted;
  // Takes the real x range of the first drawn icon and the full height of the band, so the
  // unlisted route points at an actual item and its replay has a target.
  unlisted.frame = Rect::make(drawn[0].source.minX(), manager->drawnIcons().band()->minY(), drawn[0].source.width(),
                              manager->drawnIcons().band()->height());
  struct Case {
    const char* why;
    std::optional<std::string> pressed;
    std::optional<std::string> released;
    bool pressRight;
    bool releaseRight;
    bool replays;
  };
  // The case with "x99" has to stay last: a press without a route reveals the icons and empties
  // the routes, after which the drawn ids of the other cases would no longer lead anywhere.
  const Case cases[] = {
      {"same icon, same button", first, first, false, false, true},
      {"same icon, right button both times", first, first, true, true, true},
      {"an unlisted icon, same frame", "u0", "u0", false, false, true},
      {"released on another icon", first, second, false, false, false},
      {"released with the other button", first, first, false, true, false},
      {"released off the drawn icons", first, std::nullopt, false, false, false},
      {"a release with no press", std::nullopt, first, false, false, false},
      {"a press on an id without a route", "x99", "x99", false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // Each pass starts with the "u0" route in place, no opened item and no pending press. A
    // completed replay leaves its key marked as opened, so without the reset a later case that
    // must not replay would seem to have done so.
    manager->drawnIcons().routesForTesting()["u0"] = unlisted;
    manager->drawnIcons().setOpenedForeignGlyphForTesting(std::nullopt);
    manager->drawnIcons().setPendingReplayForTesting(std::nullopt);
    if (c.pressed) cover().hooks.onTightClicked(*c.pressed, c.pressRight);
    // An empty id stands for a release away from the drawn icons.
    cover().hooks.onTightReleased(c.released, c.releaseRight);
    // A replay that starts marks its key at once.
    EXPECT_EQ(manager->drawnIcons().openedForeignGlyph().has_value(), c.replays);
    // The pending press is used up by the release whether or not the two matched, so a mismatch
    // cannot be completed by a later release.
    EXPECT_FALSE(manager->drawnIcons().pendingReplay().has_value());
    settle();
    EXPECT_FALSE(manager->drawnIcons().replayingClick());
  }
}

TEST_F(ReplayTest, AnUnlistedPressRemembersItsFixedFrameAndKey) {
  hideOverBusy();
  Route unlisted;
  unlisted.kind = Route::Kind::unlisted;
  unlisted.frame = Rect::make(1000.4, 0, 19, 33);
  manager->drawnIcons().routesForTesting()["u3"] = unlisted;
  // A press with no release, so the remembered press stays pending and can be read.
  cover().hooks.onTightClicked("u3", true);
  ASSERT_TRUE(manager->drawnIcons().pendingReplay().has_value());
  // The key is made from the rounded middle of the frame: 1000.4 + 19 / 2 = 1009.9, which gives
  // 1010. The minX checked below keeps its fraction.
  EXPECT_EQ(manager->drawnIcons().pendingReplay()->key, "unlisted@1010");
  EXPECT_EQ(manager->drawnIcons().pendingReplay()->bundleID, "");
  EXPECT_EQ(manager->drawnIcons().pendingReplay()->minX, 1000.4);
  EXPECT_EQ(manager->drawnIcons().pendingReplay()->fixedFrame, unlisted.frame);
  EXPECT_TRUE(manager->drawnIcons().pendingReplay()->rightClick);
}

// Calls routeUnlisted() directly on a hand-made layout, without hiding anything. The planted "u7"
// is not in the layout and stands for a route left from an earlier one.
TEST_F(ReplayTest, UnlistedRoutesAreRebuiltFromTheLayoutAndTheBand) {
  makeManager();
  Route own;
  own.kind = Route::Kind::own;
  Route foreign;
  foreign.kind = Route::Kind::foreign;
  foreign.key = "Busy:1";
  Route stale;
  stale.kind = Route::Kind::unlisted;
  stale.frame = Rect::make(1, 2, 3, 4);
  // routeUnlisted() changes the table in place, so each of the three parts starts again from the
  // same three routes.
  const auto reset = [&] {
    manager->drawnIcons().routesForTesting() = {{"o0", own}, {"x0", foreign}, {"u7", stale}};
  };
  DodiRerTightCoverPlan::Layout layout;
  // In each placement the first rectangle is the icon's real place and the second is where the
  // cover draws it.
  layout.drawn = {{"x0", Rect::make(900, 5, 18, 14), Rect::make(850, 5, 18, 14)},
                  {"u1", Rect::make(940.5, 4, 20, 16), Rect::make(870, 4, 20, 16)},
                  {"o0", Rect::make(1000, 0, 22, 33), Rect::make(900, 0, 22, 33)}};

  // A band: each "u" icon is clicked at its real place, across the band's height.
  reset();
  manager->drawnIcons().setBandForTesting(Rect::make(810, 0, 600, 33));
  manager->drawnIcons().routeUnlisted(layout);
  // Three routes remain because "u7" goes and "u1" comes; "o0" and "x0" are kept as they were.
  ASSERT_EQ(manager->drawnIcons().routes().size(), 3u);
  EXPECT_FALSE(manager->drawnIcons().routes().contains("u7"));
  ASSERT_TRUE(manager->drawnIcons().routes().contains("u1"));
  EXPECT_EQ(manager->drawnIcons().routes().at("u1").kind, Route::Kind::unlisted);
  // x and width come from the icon's real place (940.5 and 20), y and height from the band (0 and
  // 33). The drawn place at 870 and the icon's own height of 16 play no part.
  EXPECT_EQ(manager->drawnIcons().routes().at("u1").frame, Rect::make(940.5, 0, 20, 33));
  EXPECT_EQ(manager->drawnIcons().routes().at("x0").key, "Busy:1");

  // No "u" ids: earlier unlisted routes go, the others stay.
  reset();
  DodiRerTightCoverPlan::Layout listedOnly = layout;
  std::erase_if(listedOnly.drawn, [](const auto& p) { return p.id.starts_with("u"); });
  manager->drawnIcons().routeUnlisted(listedOnly);
  EXPECT_EQ(manager->drawnIcons().routes().size(), 2u);
  EXPECT_FALSE(manager->drawnIcons().routes().contains("u7"));

  // No band: every unlisted route goes and none is added.
  reset();
  manager->drawnIcons().setBandForTesting(std::nullopt);
  manager->drawnIcons().routeUnlisted(layout);
  EXPECT_EQ(manager->drawnIcons().routes().size(), 2u);
  EXPECT_TRUE(manager->drawnIcons().routes().contains("o0"));
  EXPECT_TRUE(manager->drawnIcons().routes().contains("x0"));
}

TEST_F(ReplayTest, APressDuringAReplayIsDropped) {
  hideOverBusy();
  const auto drawn = foreignDrawn();
  ASSERT_GE(drawn.size(), 2u);
  // This first click goes through the desktop and starts the replay that the second press must not
  // disturb.
  clickDrawn(drawn[0]);
  ASSERT_TRUE(manager->drawnIcons().replayingClick());
  // The cover lets clicks through now, so the user's second press goes to whatever is below;
  // the manager hears it only through the cover's callbacks.
  cover().hooks.onTightClicked(drawn[1].id, false);
  cover().hooks.onTightReleased(drawn[1].id, false);
  settle();
  // Two events are one click, that of the first icon. The opened key also stays with the first
  // icon, so the dropped press leaves no trace there either.
  EXPECT_EQ(ourClicksReaching(busy_).size(), 2u);
  EXPECT_EQ(manager->drawnIcons().openedForeignGlyph(), manager->drawnIcons().routes().at(drawn[0].id).key);
}

TEST_F(ReplayTest, ASecondClickWhileTheItemsMenuIsOpenReplaysNothing) {
  hideOverBusy();
  const auto drawn = foreignDrawn();
  ASSERT_FALSE(drawn.empty());
  const std::string key = manager->drawnIcons().routes().at(drawn[0].id).key;
  clickDrawn(drawn[0]);
  settle();
  ASSERT_EQ(ourClicksReaching(busy_).size(), 2u);
  // The opened key and an open menu of the same application together make the next press count as
  // closing the menu.
  openBusyMenu();

  clickDrawn(drawn[0]);
  settle();
  EXPECT_EQ(ourClicksReaching(busy_).size(), 2u);
  // Forgetting the opened key is what lets the third press through: the test never takes Busy's
  // menu window away, yet with no key marked the press replays again.
  EXPECT_FALSE(manager->drawnIcons().openedForeignGlyph().has_value());
  EXPECT_FALSE(cover().panel()->ignoresMouseEvents());

  // The third press replays again.
  clickDrawn(drawn[0]);
  settle();
  EXPECT_EQ(ourClicksReaching(busy_).size(), 4u);
  EXPECT_EQ(manager->drawnIcons().openedForeignGlyph(), key);
}

// A press on a copy of the cover on another display arrives with the copy's offset.
TEST_F(ReplayTest, APressOnACopyIsShiftedByTheCopysOffset) {
  hideOverBusy();
  const auto drawn = foreignDrawn();
  ASSERT_FALSE(drawn.empty());
  const Rect band = *manager->drawnIcons().band();
  Point asked;
  // Stands in for the real post and records the point it is asked to click. All flags true and no
  // reason make the replay count as complete, so nothing is logged.
  manager->drawnIcons().setReplayPostForTesting([&asked](Point at, Point, bool, std::int64_t) {
    asked = at;
    return DrawnIconRoutes::ReplayReport{true, true, true, true, std::nullopt};
  });
  const auto real = realItemWindow(manager->drawnIcons().routes().at(drawn[0].id).key);
  ASSERT_TRUE(real.has_value());
  const double middleX = std::round(real->bounds.midX());

  // The band's target moved by the offset.
  cover().clickShiftForTesting() = {3, 2};
  cover().hooks.onTightClicked(drawn[0].id, false);
  cover().hooks.onTightReleased(drawn[0].id, false);
  settle();
  // The shift is added to the usual target. For a band from y 0 to 33 the middle 16.5 rounds to
  // 17, and the shift of 2 makes 19.
  EXPECT_EQ(asked, (Point{middleX + 3, std::round(band.midY()) + 2}));

  // An unlisted item below the band lies only in the band moved by the offset: the point
  // found there is used as it is.
  manager->drawnIcons().setOpenedForeignGlyphForTesting(std::nullopt);
  asked = {};
  // Starts 4 points under the band and has its height, so a shift of height + 4 lays the moved
  // band exactly over it.
  const Rect below = Rect::make(real->bounds.minX(), band.maxY() + 4, real->bounds.width(), band.height());
  Route unlisted;
  unlisted.kind = Route::Kind::unlisted;
  unlisted.frame = below;
  manager->drawnIcons().routesForTesting()["u5"] = unlisted;
  cover().clickShiftForTesting() = {0, band.height() + 4};
  cover().hooks.onTightClicked("u5", false);
  cover().hooks.onTightReleased("u5", false);
  settle();
  // For a band from 0 to 33 the frame spans 37 to 70, and its middle 53.5 rounds to 54. Adding the
  // shift again would miss the item by another 37 points.
  EXPECT_EQ(asked, (Point{middleX, std::round(band.midY() + band.height() + 4)}));
}

// The cover went between press and release: the item is opened through Accessibility.
TEST_F(ReplayTest, WithoutTheCoverTheItemIsOpenedAnotherWay) {
  hideOverBusy();
  const auto drawn = foreignDrawn();
  ASSERT_FALSE(drawn.empty());
  ASSERT_NE(manager->sweepDriver().spacer(), nullptr);
  // The spacer is forced up so that the release can be seen to lower it; the pile opening set
  // below is planted for the same reason.
  manager->sweepDriver().spacer()->stateForTesting().isUp = true;
  cover().hooks.onTightClicked(drawn[0].id, false);
  // Emptying the shown region after the press makes the cover count as gone by the time of the
  // release, so no replay can start.
  cover().shownRegionForTesting().reset();
  manager->itemOpening().setPileOpeningForTesting("Busy");
  // Clears what was recorded so far, so the count below covers just what the release causes.
  driver.desktop().clearHappenings();
  cover().hooks.onTightReleased(drawn[0].id, false);

  EXPECT_FALSE(manager->sweepDriver().spacer()->isUp());
  EXPECT_TRUE(manager->sweepDriver().resweepWatch().monitor().has_value());
  EXPECT_FALSE(manager->itemOpening().pileOpening().has_value());
  EXPECT_FALSE(manager->drawnIcons().replayingClick());
  // Counts the recorded Accessibility presses on an item of Busy, told apart by its process id.
  const auto pressed = [this] {
    return std::ranges::count_if(driver.happenings(), [this](const std::string& line) {
      return line.starts_with("ax AXPress " + std::to_string(busy_) + " item");
    });
  };
  // The item is pressed after a pause: not yet at 0.39 s from the release, but done by 0.41 s. The
  // spacer, checked above, comes down at once.
  driver.advance(0.39);
  EXPECT_EQ(pressed(), 0);
  driver.advance(0.02);
  settle();
  EXPECT_EQ(pressed(), 1);
  EXPECT_TRUE(ourClicksReaching(busy_).empty());
  EXPECT_EQ(logged("SWEEP down  reason opening a hidden item"), 1);
}

TEST_F(ReplayTest, BeforeMacOS27TheFallbackRevealsAndPressesAtOnce) {
  hideOverBusy();
  // The same press on an earlier system.
  useMacOS(15);
  const auto drawn = foreignDrawn();
  ASSERT_FALSE(drawn.empty());
  cover().hooks.onTightClicked(drawn[0].id, false);
  // Removing the band is enough to rule out a replay, just as emptying the shown region is in the
  // test before.
  manager->drawnIcons().setBandForTesting(std::nullopt);
  driver.desktop().clearHappenings();
  cover().hooks.onTightReleased(drawn[0].id, false);
  // Checked before time moves: here the release itself calls the reveal, where the newer path
  // lowers the spacer and waits.
  EXPECT_EQ(logged("REVEAL called from line"), 1);
  settle();
  EXPECT_FALSE(manager->collapsed());
  EXPECT_EQ(std::ranges::count_if(driver.happenings(),
                                  [this](const std::string& line) {
                                    return line.starts_with("ax AXPress " + std::to_string(busy_) + " item");
                                  }),
            1);
}

TEST_F(ReplayTest, AnUnlistedIconWithNoCoverIsDroppedQuietly) {
  // The manager is made but never collapses, so there is no packed cover to call through and the
  // glyph methods are called directly.
  makeManager();
  driver.launchApp("Busy", 2);
  settle();
  Route unlisted;
  unlisted.kind = Route::Kind::unlisted;
  unlisted.frame = Rect::make(1000, 0, 20, 33);
  manager->drawnIcons().routesForTesting()["u0"] = unlisted;
  manager->drawnIcons().glyphClicked("u0", false);
  driver.desktop().clearHappenings();
  // The whole log is kept and compared afterwards, so any new line fails the test, whatever its
  // text.
  const std::string before = log();
  manager->drawnIcons().glyphReleased("u0", false);
  settle();
  EXPECT_TRUE(driver.happenings().empty());
  EXPECT_EQ(log(), before);
  EXPECT_FALSE(manager->drawnIcons().replayingClick());
  EXPECT_FALSE(manager->drawnIcons().openedForeignGlyph().has_value());
  EXPECT_TRUE(driver.deliveredButtonEvents().empty());
}

// A replay holds the manager weakly until its first turn: released before it, the replay only
// puts the cover's click catching back, and nothing is posted.
TEST_F(ReplayTest, TheManagerReleasedBeforeTheReplayBeginsEndsItQuietly) {
  hideOverBusy();
  const auto drawn = foreignDrawn();
  ASSERT_FALSE(drawn.empty());
  const std::size_t before = driver.deliveredButtonEvents().size();
  cover().hooks.onTightClicked(drawn[0].id, false);
  cover().hooks.onTightReleased(drawn[0].id, false);
  ASSERT_TRUE(manager->drawnIcons().replayingClick());
  // A weak pointer watches the manager without keeping it alive. That it expires on reset shows
  // that the waiting replay holds no strong reference.
  const std::weak_ptr<Manager> released = manager;
  // From here on manager is null, so the checks use the driver and the system log alone.
  manager.reset();
  EXPECT_TRUE(released.expired());
  settle();
  EXPECT_EQ(driver.deliveredButtonEvents().size(), before);
  EXPECT_EQ(systemLogged("Tarnfold: replay"), 0);
}

// From its first turn the replay holds the manager for the rest of the task: released during
// the first pause, the click still reaches the real item, and the manager ends once the click
// has been handed over.
TEST_F(ReplayTest, AReplayUnderWayKeepsTheManagerUntilItsClickIsPosted) {
  // Both delays fall inside the first 5 ms pause: 0.1 ms is just past the first turn, 3 ms is well
  // into the wait.
  for (const double after : {0.0001, 0.003}) {
    SCOPED_TRACE(after);
    // The pass before gave its manager away, so each pass hides again with a new one.
    hideOverBusy();
    const auto drawn = foreignDrawn();
    ASSERT_FALSE(drawn.empty());
    const std::size_t before = ourClicksReaching(busy_).size();
    cover().hooks.onTightClicked(drawn[0].id, false);
    cover().hooks.onTightReleased(drawn[0].id, false);
    driver.advance(after);
    const std::weak_ptr<Manager> released = manager;
    manager.reset();
    EXPECT_FALSE(released.expired()) << "the replay holds it";
    settle();
    EXPECT_EQ(ourClicksReaching(busy_).size(), before + 2) << "the press and the release reach Busy";
    EXPECT_EQ(systemLogged("Tarnfold: replay cancelled"), 0);
    EXPECT_TRUE(released.expired()) << "let go once the click was handed over";
  }
}

// The item's window must answer under the point within 20 looks 5 ms apart.
TEST_F(ReplayTest, AClickThroughThatNeverComesCancelsTheReplay) {
  hideOverBusy();
  const auto drawn = foreignDrawn();
  ASSERT_FALSE(drawn.empty());
  bool posted = false;
  manager->drawnIcons().setReplayPostForTesting([&posted](Point, Point, bool, std::int64_t) {
    posted = true;
    return DrawnIconRoutes::ReplayReport{true, true, true, true, std::nullopt};
  });
  cover().hooks.onTightClicked(drawn[0].id, false);
  cover().hooks.onTightReleased(drawn[0].id, false);
  ASSERT_TRUE(manager->drawnIcons().replayingClick());
  // Something puts the panel back in the way.
  cover().panel()->setIgnoresMouseEvents(false);
  // 20 looks 5 ms apart make 100 ms: at 99 ms the replay still waits, and the next 2 ms bring it
  // to 101 ms, past the limit.
  driver.advance(0.099);
  EXPECT_TRUE(manager->drawnIcons().replayingClick());
  EXPECT_EQ(systemLogged("Tarnfold: replay cancelled; target or click-through changed"), 0);
  driver.advance(0.002);
  EXPECT_FALSE(manager->drawnIcons().replayingClick());
  // The key was marked when the replay started and is taken back on cancelling. Otherwise the next
  // press could be taken for one that closes the item's menu.
  EXPECT_FALSE(manager->drawnIcons().openedForeignGlyph().has_value());
  EXPECT_EQ(systemLogged("Tarnfold: replay cancelled; target or click-through changed"), 1);
  EXPECT_FALSE(posted);
}

TEST_F(ReplayTest, ABandChangedDuringTheWaitCancels) {
  hideOverBusy();
  const auto drawn = foreignDrawn();
  ASSERT_FALSE(drawn.empty());
  cover().hooks.onTightClicked(drawn[0].id, false);
  cover().hooks.onTightReleased(drawn[0].id, false);
  // A shift of a single point is enough. It comes after the release and before any time passes, so
  // the replay started with the old band and finds another one when it checks.
  manager->drawnIcons().setBandForTesting(manager->drawnIcons().band()->offsetBy(1, 0));
  settle();
  EXPECT_EQ(systemLogged("Tarnfold: replay cancelled; target or click-through changed"), 1);
  EXPECT_TRUE(ourClicksReaching(busy_).empty());
  EXPECT_FALSE(cover().panel()->ignoresMouseEvents());
  EXPECT_FALSE(manager->drawnIcons().replayingClick());
}

// What the replay reports decides what is kept and what the system log says; a missing
// acknowledgement of the click forgets the opened item.
TEST_F(ReplayTest, AReplayThatFallsShortIsLoggedWithItsFlags) {
  hideOverBusy();
  const auto drawn = foreignDrawn();
  ASSERT_FALSE(drawn.empty());
  const std::string key = manager->drawnIcons().routes().at(drawn[0].id).key;
  // The refusal's code appears in the logged text, so the expected line is built from the constant
  // itself.
  const std::string refused = std::to_string(platform::kIOReturnNotPermitted);
  struct Case {
    const char* why;
    std::function<void()> fault;
    std::string line;  // empty: complete, nothing logged
    bool keepsOpened;
  };
  const Case cases[] = {
      {"complete", [] {}, "", true},
      {"the click filter switched off: the return was seen, the click not",
       [this] {
         // The hook runs before an event is posted. Switching the taps off just before the left
         // press (type 1) lets the click go out while the filter no longer sees it, so the opened
         // item is forgotten although all three logged flags are 1.
         driver.setBeforePostHook([this](std::uint32_t type) {
           if (type == 1) driver.disableEventTaps(platform::EventTapLocation::hid);
         });
       },
       "Tarnfold: replay incomplete (native single-click filter interrupted); posted=1 acknowledged=1 returned=1",
       false},
      {"the button-up refused natively and posted instead",
       [this] { driver.refuseNativePost(2, platform::kIOReturnNotPermitted); },
       "Tarnfold: replay incomplete (native button submission failed (" + refused +
           ")); posted=1 acknowledged=1 returned=1",
       true},
      {"no cursor calls: nothing posted", [this] { driver.inputFaults().cursorSymbolsMissing = true; },
       "Tarnfold: replay incomplete (missing cursor symbols); posted=0 acknowledged=0 returned=1", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // Faults stay set on the driver until they are undone, so each pass first removes those of the
    // pass before.
    driver.setBeforePostHook({});
    driver.refuseNativePost(2, std::nullopt);
    driver.inputFaults().cursorSymbolsMissing = false;
    platform::SystemLog::startCaptureForTesting();
    manager->drawnIcons().setOpenedForeignGlyphForTesting(std::nullopt);
    c.fault();
    clickDrawn(drawn[0]);
    settle();
    EXPECT_EQ(manager->drawnIcons().openedForeignGlyph().has_value(), c.keepsOpened);
    EXPECT_FALSE(manager->drawnIcons().replayingClick());
    EXPECT_FALSE(cover().panel()->ignoresMouseEvents());
    if (c.line.empty()) {
      EXPECT_EQ(systemLogged("Tarnfold: replay"), 0);
    } else {
      EXPECT_EQ(systemLogged(c.line), 1);
    }
  }
}

TEST_F(ReplayTest, AShortReplayWithoutAReasonIsLoggedAsUnknown) {
  hideOverBusy();
  const auto drawn = foreignDrawn();
  ASSERT_FALSE(drawn.empty());
  // The report's four flags are, in order: posted, the click's own acknowledgement, the
  // acknowledgement that is logged, and returned. The second is not printed, but it decides
  // whether the opened item is kept.
  struct Case {
    DrawnIconRoutes::ReplayReport report;
    const char* line;
    bool keepsOpened;
  };
  const Case cases[] = {
      // "acknowledged" reports the pointer's return, not the click's own acknowledgement.
      {{true, false, true, false, std::nullopt},
       "Tarnfold: replay incomplete (unknown); posted=1 acknowledged=1 returned=0", false},
      {{true, true, false, true, std::nullopt},
       "Tarnfold: replay incomplete (unknown); posted=1 acknowledged=0 returned=1", true},
      {{true, true, true, true, "late"}, "Tarnfold: replay incomplete (late); posted=1 acknowledged=1 returned=1", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // The text is checked on its own first, then again through a whole replay below. The last case
    // shows that a reason alone makes a replay incomplete, even with all flags true.
    EXPECT_EQ(DrawnIconRoutes::replayIncompleteLine(c.report), c.line);
    platform::SystemLog::startCaptureForTesting();
    manager->drawnIcons().setOpenedForeignGlyphForTesting(std::nullopt);
    // The lambda refers to the case of this pass; settle() runs the replay to its end before the
    // loop moves on.
    manager->drawnIcons().setReplayPostForTesting([&c](Point, Point, bool, std::int64_t) { return c.report; });
    cover().hooks.onTightClicked(drawn[0].id, false);
    cover().hooks.onTightReleased(drawn[0].id, false);
    settle();
    EXPECT_EQ(systemLogged(c.line), 1);
    EXPECT_EQ(manager->drawnIcons().openedForeignGlyph().has_value(), c.keepsOpened);
  }
}

}  // namespace
