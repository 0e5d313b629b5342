// Where the packed cover's drawn icons are published, and whether our buttons moved since the
// plan, on the simulated desktop.

#include "menu-bar/manager/DodiRerManagerController.h"

#include "app/DodiRerDrawnAnchor.h"
#include "menu-bar/cover/BarLookup.h"
#include "menu-bar/cover/DodiRerCoverController.h"
#include "menu-bar/own-icons/DodiRerAnchorBroadcast.h"
#include "menu-bar/packed/PackedCover.h"
#include "menu-bar/replay/DrawnIconRoutes.h"
#include "menu-bar/sweep/DodiRerSweep.h"
#include "menu-bar/sweep/SweepDriver.h"
#include "menu-bar/sweep/SweepRuns.h"
#include "menu-bar/sweep/SweepStart.h"
#include "platform/NotificationCenter.h"
#include "platform/Screen.h"
#include "tests/menu-bar/manager/ManagerTestWorld.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using managertest::ManagerWorldTest;
namespace Broadcast = DodiRerAnchorBroadcast;
using platform::Rect;
using Route = replay::TightRoute;
using Placement = DodiRerTightPlan::Placement;

// The default display is 1440 x 900 with a 33 pt bar; the cover's band is 24 pt.
constexpr double kPrimaryTop = 900;
// Height of our own buttons' anchors. Broadcast frames take the display's bar height instead, so
// the two constants differ and a mix-up shows in the expected rectangles.
constexpr double kBandPt = 24;
constexpr double kBarPt = 33;

// Most tests here build by hand the two inputs of publishDrawnAnchors: routes, which say whose
// icon an id is, and a layout, which says where each id is drawn. The id joins the two. Own routes
// end as anchors in DodiRerDrawnAnchor, foreign ones in the broadcast set.
class AnchorsTest : public ManagerWorldTest {
 protected:
  void SetUp() override {
    ManagerWorldTest::SetUp();
    DodiRerDrawnAnchor::clear();
  }
  void TearDown() override {
    DodiRerDrawnAnchor::clear();
    ManagerWorldTest::TearDown();
  }

  // A packed cover up over [minX, maxX] of the bar.
  void coverShownOver(double minX, double maxX) {
    // Sets the collapsed flag, the shown region and a packed state directly, without running a
    // hide. The manager must exist. Calling it again replaces region and state, which lets a test
    // return to a good cover between cases.
    manager->hideReveal().setCollapsedForTesting(true);
    auto& cover = manager->ensureCover();
    cover.shownRegionForTesting() = CoverRegion{minX, maxX, kBandPt};
    cover.packed().stateForTesting().emplace();
  }
  // The front entry is the fixture's own item, which ownButtons adds before the manager's control.
  // It needs a made manager and a visible item, or the list has no front.
  platform::StatusButton* ourButton() const { return ownButtons(*manager).front().button; }
  // The frame is where the button stood when the plan was made; later movement is measured against
  // it.
  static Route own(platform::StatusButton* button, Rect frame) {
    Route route;
    route.kind = Route::Kind::own;
    route.button = button;
    route.frame = frame;
    return route;
  }
  // The broadcast names an application by bundleID, not by this key or by the route's id. Two
  // routes made for one application are therefore told apart only by their ids.
  static Route foreign(const std::string& bundleID) {
    Route route;
    route.kind = Route::Kind::foreign;
    route.bundleID = bundleID;
    route.key = bundleID + "::0";
    return route;
  }
  // Fills just the drawn placements and leaves the rest of the layout at its defaults.
  static DodiRerTightCoverPlan::Layout drawing(std::vector<Placement> drawn) {
    DodiRerTightCoverPlan::Layout layout;
    layout.drawn = std::move(drawn);
    return layout;
  }
  // The anchor sets posted on the distributed centre, in order.
  static std::vector<Broadcast::AnchorSet> posted() {
    // Same reading as the broadcast's own tests: one map per post, with other notification names
    // skipped.
    std::vector<Broadcast::AnchorSet> out;
    for (const auto& note : platform::DistributedCenter::shared().postedForTesting()) {
      if (note.name != Broadcast::changed) continue;
      Broadcast::AnchorSet set;
      for (const auto& [key, value] : note.userInfo) {
        for (const auto& number : *value.as<platform::ValueArray>()) set[key].push_back(*number.doubleValue());
      }
      out.push_back(std::move(set));
    }
    return out;
  }
};

// Covers both outputs and their two coordinate spaces. Our button's anchor is in AppKit space,
// measured from the bottom: x 970 and bottom 900 - 24 = 876. The others are in global space,
// measured from the top, with y 0 and the 33 pt bar height.
TEST_F(AnchorsTest, OwnIconsAreAnchoredWhereDrawnAndOthersAreBroadcastTopLeft) {
  makeManager();
  coverShownOver(800, 1100);
  platform::StatusButton* button = ourButton();
  manager->drawnIcons().routesForTesting() = {{"o0", own(button, Rect::make(1000, 0, 22, kBarPt))},
                                              {"x0", foreign("com.busy")},
                                              {"x1", foreign("com.tool")}};

  // Each placement gives an id, the place the icon was taken from and the place it is drawn at.
  // What is published follows the second rectangle.
  manager->drawnIcons().publishDrawnAnchors(drawing({
      {"x0", Rect::make(850, 0, 20, kBarPt), Rect::make(830, 0, 20, kBarPt)},
      {"x1", Rect::make(900, 0, 18, kBarPt), Rect::make(856, 0, 18, kBarPt)},
      // Drawn 30 pt left of where it really stands.
      {"o0", Rect::make(1000, 0, 22, kBarPt), Rect::make(970, 0, 22, kBarPt)},
  }));

  // AppKit space: the anchor's bottom is the band's height below the screen's top.
  EXPECT_EQ(DodiRerDrawnAnchor::drawnRect(button), Rect::make(970, kPrimaryTop - kBandPt, 22, kBandPt));
  // Our own icon is missing here on purpose: other applications hear only of their own icons.
  const Broadcast::AnchorSet expected{{"com.busy", {830, 0, 20, kBarPt}}, {"com.tool", {856, 0, 18, kBarPt}}};
  EXPECT_EQ(Broadcast::last(), expected);
  ASSERT_FALSE(posted().empty());
  EXPECT_EQ(posted().back(), expected);
}

// Each publication replaces the whole earlier one. The button still has a route the second time,
// but the layout no longer draws it, so its anchor must go.
TEST_F(AnchorsTest, ALayoutWithoutOwnIconsDropsEveryAnchorAndStillBroadcasts) {
  makeManager();
  coverShownOver(800, 1100);
  platform::StatusButton* button = ourButton();
  manager->drawnIcons().routesForTesting() = {{"o0", own(button, Rect::make(1000, 0, 22, kBarPt))},
                                              {"x0", foreign("com.busy")}};
  manager->drawnIcons().publishDrawnAnchors(
      drawing({{"o0", Rect::make(1000, 0, 22, kBarPt), Rect::make(990, 0, 22, kBarPt)}}));
  // Proves that an anchor existed, since otherwise its absence below would show nothing.
  ASSERT_TRUE(DodiRerDrawnAnchor::drawnRect(button).has_value());

  manager->drawnIcons().publishDrawnAnchors(
      drawing({{"x0", Rect::make(850, 0, 20, kBarPt), Rect::make(830, 0, 20, kBarPt)}}));

  EXPECT_FALSE(DodiRerDrawnAnchor::drawnRect(button).has_value());
  EXPECT_EQ(Broadcast::last(), (Broadcast::AnchorSet{{"com.busy", {830, 0, 20, kBarPt}}}));
}

// Anchors are held per button and broadcast entries per application, so there is room for one
// place each. Going through the drawn list in order, 962 replaces 940 for the button and 852
// replaces 830 for the application.
TEST_F(AnchorsTest, TheLaterDrawingOfOneButtonOrOneApplicationWins) {
  makeManager();
  coverShownOver(800, 1100);
  platform::StatusButton* button = ourButton();
  // One status item drawing two slots, and two icons of one application.
  manager->drawnIcons().routesForTesting() = {{"o0", own(button, Rect::make(1000, 0, 20, kBarPt))},
                                              {"o1", own(button, Rect::make(1020, 0, 20, kBarPt))},
                                              {"x0", foreign("com.busy")},
                                              {"x1", foreign("com.busy")},
                                              {"u0", Route{}}};

  manager->drawnIcons().publishDrawnAnchors(drawing({
      {"x0", Rect::make(850, 0, 20, kBarPt), Rect::make(830, 0, 20, kBarPt)},
      {"x1", Rect::make(880, 0, 16, kBarPt), Rect::make(852, 0, 16, kBarPt)},
      {"u0", Rect::make(900, 0, 16, kBarPt), Rect::make(870, 0, 16, kBarPt)},
      {"gone", Rect::make(920, 0, 16, kBarPt), Rect::make(888, 0, 16, kBarPt)},
      {"o0", Rect::make(1000, 0, 20, kBarPt), Rect::make(940, 0, 20, kBarPt)},
      {"o1", Rect::make(1020, 0, 20, kBarPt), Rect::make(962, 0, 20, kBarPt)},
  }));

  EXPECT_EQ(DodiRerDrawnAnchor::drawnRect(button), Rect::make(962, kPrimaryTop - kBandPt, 20, kBandPt));
  // Unlisted icons and ids without a route publish nothing.
  EXPECT_EQ(Broadcast::last(), (Broadcast::AnchorSet{{"com.busy", {852, 0, 16, kBarPt}}}));
}

// When the cover cannot be placed on one display, old places must not linger: anchors are dropped
// and an empty set is posted so that listeners forget theirs.
TEST_F(AnchorsTest, NoCoverOrARegionNoDisplayHoldsClearsTheAnchorsAndWithdrawsTheBroadcast) {
  // A second display to the right of the primary one.
  driver.addDisplay(Rect::make(1440, 0, 1280, 800), 2, "Right");
  makeManager();
  platform::StatusButton* button = ourButton();
  manager->drawnIcons().routesForTesting() = {{"o0", own(button, Rect::make(1000, 0, 22, kBarPt))},
                                              {"x0", foreign("com.busy")}};
  const auto layout = drawing({{"x0", Rect::make(850, 0, 20, kBarPt), Rect::make(830, 0, 20, kBarPt)},
                               {"o0", Rect::make(1000, 0, 22, kBarPt), Rect::make(980, 0, 22, kBarPt)}});

  struct Case {
    const char* why;
    std::optional<CoverRegion> region;
  };
  // The primary display ends at x 1440, so a region from 1300 to 1500 has 140 pt on it and 60 pt
  // on its neighbour, and neither display holds it whole.
  const std::vector<Case> cases{{"no shown region", std::nullopt}, {"over two displays", CoverRegion{1300, 1500, 24}}};
  for (const Case& row : cases) {
    SCOPED_TRACE(row.why);
    // Each row starts from a working cover and a full publication, so the later checks see
    // something being withdrawn and not an empty start.
    coverShownOver(800, 1100);
    manager->drawnIcons().publishDrawnAnchors(layout);
    ASSERT_TRUE(DodiRerDrawnAnchor::drawnRect(button).has_value());
    ASSERT_FALSE(Broadcast::last().empty());

    // Only the region changes; the packed state and the layout stay as they were, so the region
    // alone decides the outcome.
    manager->cover->shownRegionForTesting() = row.region;
    manager->drawnIcons().publishDrawnAnchors(layout);

    EXPECT_FALSE(DodiRerDrawnAnchor::drawnRect(button).has_value());
    // The windows that carry anchors must go too, not just the lookup by button.
    EXPECT_EQ(DodiRerDrawnAnchor::anchorWindowCountForTesting(), 0u);
    EXPECT_TRUE(Broadcast::last().empty());
    ASSERT_FALSE(posted().empty());
    EXPECT_TRUE(posted().back().empty());
  }
}

// In AppKit space this display spans 400 to 1200, while global space counts down from the
// primary's top at 900. Its top is thus 900 - 1200 = -300.
TEST_F(AnchorsTest, ADisplayAboveThePrimaryBroadcastsANegativeTop) {
  // Right of the primary display and reaching 300 pt above its top.
  driver.addDisplay(Rect::make(1440, 400, 1280, 800), 2, "Above");
  makeManager();
  manager->drawnIcons().routesForTesting() = {{"x0", foreign("com.busy")}};
  coverShownOver(1600, 1900);
  const auto screens = platform::Screens::all();
  ASSERT_EQ(screens.size(), 2u);
  // Read from the same lookup, with the band height when it has no answer, so the expectation
  // follows this display's bar and not the primary's 33 pt.
  const double barHeight = BarLookup::barHeightPt(screens[1]).value_or(kBandPt);

  manager->drawnIcons().publishDrawnAnchors(
      drawing({{"x0", Rect::make(1700, 0, 20, 24), Rect::make(1650, 0, 20, 24)}}));

  // The placement said top 0 and height 24. The broadcast keeps only x and width from it and takes
  // top and height from the display under the cover.
  EXPECT_EQ(Broadcast::last(), (Broadcast::AnchorSet{{"com.busy", {1650, -300, 20, barHeight}}}));
}

// The sweep needs our icons' published places, so publishing ends its wait, but only on a later
// turn of the queue.
TEST_F(AnchorsTest, PublishingResumesASweepThatWaitedForOurIconsOnALaterTurn) {
  makeManager();
  coverShownOver(800, 1100);
  manager->sweepDriver().setSpacerForTesting(std::make_unique<DodiRerSweep>());
  manager->sweepRuns().waitForOwnIcons();

  // A layout that draws nothing is enough: the act of publishing resumes the sweep, not the
  // presence of an icon.
  manager->drawnIcons().publishDrawnAnchors(drawing({}));
  EXPECT_TRUE(manager->sweepRuns().waitsForOwnIcons());  // not yet: the sweep starts after publishing
  driver.runUntilIdle();
  EXPECT_FALSE(manager->sweepRuns().waitsForOwnIcons());
}

// Goes through a real hide instead of hand-made routes: Busy's three icons, Screen Recording
// granted, and photographs that agree with the request. It then checks that plan, routes, anchors
// and broadcast fit together.
TEST_F(AnchorsTest, APackedHidePublishesOurDrawnButtonAndTheOthersIcons) {
  hideBusyUnderPackedCover(3);

  // The lines below read the packed state directly, so the test has to stop here if the hide fell
  // back to another cover.
  ASSERT_TRUE(manager->sweepStart().packedLayoutShowing());
  // Refers into the cover's packed state, so it is used only before the reveal further down.
  const auto& layout = manager->cover->packed().state()->layout;
  bool sawOwn = false;
  bool busyDrawn = false;
  for (const Placement& placed : layout.drawn) {
    const auto found = manager->drawnIcons().routes().find(placed.id);
    // In a real hide each drawn icon has a route; an id without one would silently publish
    // nothing.
    ASSERT_NE(found, manager->drawnIcons().routes().end()) << placed.id;
    const Route& route = found->second;
    if (route.kind == Route::Kind::foreign) busyDrawn = true;
    if (route.kind != Route::Kind::own) continue;
    const auto drawn = DodiRerDrawnAnchor::drawnRect(route.button);
    ASSERT_TRUE(drawn.has_value()) << placed.id;
    // The anchor is the button's own frame moved by as much as the drawing moved. With a frame at
    // 1000, a source at 1002 and a destination at 972, the anchor starts at 1000 + 972 - 1002 =
    // 970.
    EXPECT_DOUBLE_EQ(drawn->minX(), route.frame.minX() + placed.dest.minX() - placed.source.minX());
    sawOwn = true;
  }
  EXPECT_TRUE(sawOwn);
  // Busy's icons are either hidden or drawn; the drawn ones are broadcast by its identifier.
  EXPECT_EQ(Broadcast::last().empty(), !busyDrawn);
  // Nothing moved between plan and check, so the frames recorded in the routes must still match
  // the live buttons.
  EXPECT_FALSE(manager->drawnIcons().ownIconsMovedSincePlan());

  // A reveal takes the drawn icons away: no anchor stays for panels or other applications.
  const platform::StatusButton* ownButton = nullptr;
  // Anchors are looked up by button, so the button is picked out before the reveal and asked about
  // after it.
  for (const auto& [id, route] : manager->drawnIcons().routes()) {
    if (route.kind == Route::Kind::own) ownButton = route.button;
  }
  manager->reveal(__LINE__);
  // Gives the reveal a second of simulated time for its deferred steps before the anchors are
  // checked.
  driver.advance(1);
  EXPECT_FALSE(DodiRerDrawnAnchor::drawnRect(ownButton).has_value());
  EXPECT_TRUE(Broadcast::last().empty());
}

// `planned` becomes routes o0, o1 and so on, while `current` is what the own-icon hook reports
// afterwards. Both lists concern the same button, so two entries stand for two slots of one status
// item.
struct MoveCase {
  const char* name;
  std::vector<Rect> planned;  // own routes of our button
  std::vector<Rect> current;  // what the own-icon list says now
  bool moved;
};

// The fixture already derives from a GoogleTest fixture, so the parameter comes in through
// WithParamInterface and not TestWithParam, which would bring in a second test base.
class AnchorsMoveTest : public AnchorsTest, public ::testing::WithParamInterface<MoveCase> {};

// A difference of exactly 1 pt is tolerated and 1.5 pt is not. Both edges count: growing from 22
// to 23.5 keeps the left edge at 1000 but moves the right from 1022 to 1023.5. The order of the
// list does not matter, but a changed number of slots for a drawn button does.
TEST_P(AnchorsMoveTest, ComparesLeftAndRightEdgesPerButtonWithinOnePoint) {
  const MoveCase& row = GetParam();
  makeManager();
  platform::StatusButton* button = ourButton();
  // No cover is put up here: the comparison needs only the routes and the hook.
  for (std::size_t i = 0; i < row.planned.size(); ++i) {
    manager->drawnIcons().routesForTesting()["o" + std::to_string(i)] = own(button, row.planned[i]);
  }
  // A foreign route is present in every row and must never count as moved, even when it is the
  // only route.
  manager->drawnIcons().routesForTesting()["x0"] = foreign("com.busy");
  // Replaces the hook from makeManager, so the row and not the simulated bar decides where our
  // buttons are now.
  manager->hooks.coverOwnIconButtons = [button, &row] {
    std::vector<ownicons::OwnIconButton> listed;
    for (const Rect& frame : row.current) listed.push_back({"Quorvel", button, frame});
    // Another button of ours that the plan never drew does not count.
    listed.push_back({"other", nullptr, Rect::make(10, 0, 20, 24)});
    return listed;
  };
  EXPECT_EQ(manager->drawnIcons().ownIconsMovedSincePlan(), row.moved);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Anchors, AnchorsMoveTest, ::testing::Values(
  MoveCase{"unmoved",              {Rect::make(1000, 0, 22, 24)}, {Rect::make(1000, 0, 22, 24)}, false},
  MoveCase{"exactlyOnePoint",      {Rect::make(1000, 0, 22, 24)}, {Rect::make(1001, 0, 22, 24)}, false},
  MoveCase{"onePointAndAHalf",     {Rect::make(1000, 0, 22, 24)}, {Rect::make(1001.5, 0, 22, 24)}, true},
  MoveCase{"rightEdgeGrew",        {Rect::make(1000, 0, 22, 24)}, {Rect::make(1000, 0, 23.5, 24)}, true},
  MoveCase{"listedInOtherOrder",   {Rect::make(1000, 0, 20, 24), Rect::make(1020, 0, 20, 24)},
                                   {Rect::make(1020, 0, 20, 24), Rect::make(1000, 0, 20, 24)}, false},
  MoveCase{"twoSlotsNowOne",       {Rect::make(1000, 0, 20, 24), Rect::make(1020, 0, 20, 24)},
                                   {Rect::make(1000, 0, 20, 24)}, true},
  MoveCase{"buttonNoLongerListed", {Rect::make(1000, 0, 22, 24)}, {}, true},
  MoveCase{"noOwnRouteAtAll",      {}, {Rect::make(1000, 0, 22, 24)}, false}
), [](const ::testing::TestParamInfo<MoveCase>& info) { return std::string(info.param.name); });
// clang-format on

}  // namespace
