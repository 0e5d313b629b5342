// The cover letting clicks through to the bar while a press is replayed, on the simulated desktop.

#include "menu-bar/copies/CopyWindows.h"
#include "menu-bar/cover/ClickThrough.h"
#include "menu-bar/cover/DodiRerCoverController.h"

#include "menu-bar/cover/DodiRerCoverPanel.h"
#include "menu-bar/cover/DodiRerCoverView.h"
#include "menu-bar/full-screen/FullScreenBarPicture.h"
#include "menu-bar/full-screen/SolidBarPause.h"
#include "menu-bar/sweep/SweepStart.h"
#include "platform/Window.h"
#include "platform/WindowServer.h"
#include "tests/menu-bar/manager/ManagerTestWorld.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

using managertest::ManagerWorldTest;
using platform::Point;
using platform::Rect;

class ClickThroughTest : public ManagerWorldTest {
 protected:
  // A packed cover over Busy's three items, with one copy on another display.
  void SetUp() override {
    ManagerWorldTest::SetUp();
    busy_ = hideBusyUnderPackedCover(3);
    ASSERT_TRUE(manager->sweepStart().packedLayoutShowing());
    auto copy = std::make_unique<DodiRerCoverPanel>(Rect::make(0, 0, 10, 10), platform::WindowStyle::nonactivatingPanel);
    copy->setLevel(26);
    cover().copyWindows().adoptWindowForTesting(7, cover::Mirror{std::move(copy)});
  }

  DodiRerCoverController& cover() { return *manager->cover; }
  DodiRerCoverPanel& copy() { return *cover().copyWindows().windows().at(7).panel; }

  // The middle of one of Busy's real items, and its window.
  std::pair<Point, std::uint32_t> busyItem() {
    for (const auto& window : platform::WindowServer::windowList(platform::WindowListOption::onScreenOnly)) {
      if (window.ownerPid == busy_) return {{window.bounds.midX(), window.bounds.midY()}, window.number};
    }
    return {};
  }

  pid_t busy_ = 0;
};

TEST_F(ClickThroughTest, TheCoverAndItsCopiesLetClicksThroughAndCatchThemAgain) {
  cover().clickThrough().begin();
  EXPECT_TRUE(cover().panel()->ignoresMouseEvents());
  EXPECT_TRUE(copy().ignoresMouseEvents());

  struct Case {
    const char* why;
    bool suspended;
    bool fullScreenShown;
    bool panelIgnores;
    bool copyIgnores;
  };
  const Case cases[] = {
      {"a cover at work", false, false, false, false},
      {"paused for a solid bar: both stay out of the way", true, false, true, true},
      {"paused, but the full-screen cover shows: only the copies stay out", true, true, false, true},
      {"the full-screen cover alone changes nothing", false, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    cover().clickThrough().begin();
    cover().solidBarPause().setSuspendedForTesting(c.suspended);
    cover().fullScreenBar().setCoverShown(c.fullScreenShown);
    cover().clickThrough().end();
    EXPECT_EQ(cover().panel()->ignoresMouseEvents(), c.panelIgnores);
    EXPECT_EQ(copy().ignoresMouseEvents(), c.copyIgnores);
  }
}

TEST_F(ClickThroughTest, TheDestinationIsTheWindowAClickWouldReach) {
  const auto [point, itemWindow] = busyItem();
  ASSERT_NE(itemWindow, 0u);
  // Put the cover right over the item, so that only letting clicks through reaches it.
  cover().panel()->setFrame(
      platform::ScreenSpace::appKitFromGlobal(Rect::make(point.x - 30, 0, 60, 30),
                                              platform::Screens::all().front().frame.height()),
      false);
  EXPECT_EQ(cover().clickThrough().destination(point), std::nullopt) << "the cover still catches clicks";

  cover().clickThrough().begin();
  EXPECT_EQ(cover().clickThrough().destination(point), itemWindow);

  // A copy that still catches clicks is one of the cover's own: no destination.
  copy().setFrame(cover().panel()->frame(), false);
  copy().orderFrontRegardless();
  copy().setIgnoresMouseEvents(false);
  EXPECT_EQ(cover().clickThrough().destination(point), std::nullopt);
  copy().setIgnoresMouseEvents(true);
  EXPECT_EQ(cover().clickThrough().destination(point), itemWindow);

  // Not shown: no destination.
  const auto region = cover().shownRegion();
  cover().shownRegionForTesting().reset();
  EXPECT_EQ(cover().clickThrough().destination(point), std::nullopt);
  cover().shownRegionForTesting() = region;

  // The simulator hands a real click at the point to the item under the cover.
  driver.postClick(point);
  const auto delivered = driver.deliveredButtonEvents();
  ASSERT_FALSE(delivered.empty());
  EXPECT_EQ(delivered.back().windowUnderPointer, itemWindow);
}

TEST_F(ClickThroughTest, PointsCountDownFromThePrimaryDisplaysTop) {
  const double height = platform::Screens::all().front().frame.height();
  const std::uint32_t top = driver.addOverlayWindow(Rect::make(100, 0, 50, 10), "com.example.top", 30, "Top");
  const std::uint32_t low = driver.addOverlayWindow(Rect::make(100, 400, 50, 50), "com.example.low", 30, "Low");
  cover().clickThrough().begin();
  EXPECT_EQ(cover().clickThrough().destination({110, 0}), top) << "y = 0 is the primary display's top edge";
  EXPECT_EQ(cover().clickThrough().destination({110, 425}), low);
  EXPECT_NE(cover().clickThrough().destination({110, height - 425}), low) << "y counts down, not up";
}

TEST_F(ClickThroughTest, ACopyAtThePointIsNoDestination) {
  copy().setFrame(platform::ScreenSpace::appKitFromGlobal(Rect::make(200, 0, 40, 20),
                                                          platform::Screens::all().front().frame.height()),
                  false);
  copy().orderFrontRegardless();
  cover().clickThrough().begin();
  copy().setIgnoresMouseEvents(false);  // topmost at the point whether or not clicks pass it
  EXPECT_EQ(cover().clickThrough().destination({210, 5}), std::nullopt);

  // Without click-through the answer is none wherever the point is.
  cover().panel()->setIgnoresMouseEvents(false);
  EXPECT_EQ(cover().clickThrough().destination({110, 300}), std::nullopt);
}

class CoverBarPatchTest : public testsupport::WorldTest {};

TEST_F(CoverBarPatchTest, APressOnThePatchIsAClickOnTheCoverAndItsReleaseNothing) {
  auto cover = std::make_unique<DodiRerCoverController>();
  int clicks = 0;
  cover->hooks.onClicked = [&clicks] { ++clicks; };
  DodiRerCoverController::BarPatch patch = cover->makeBarPatchPanel(platform::Screens::all().front());
  ASSERT_TRUE(patch.view->onMouseDown);
  ASSERT_TRUE(patch.view->onMouseUp);
  patch.view->onMouseDown({5, 5}, true);
  EXPECT_EQ(clicks, 1) << "where and which button do not matter";
  patch.view->onMouseUp({5, 5}, false);
  EXPECT_EQ(clicks, 1);

  // The patch may outlive the controller for a turn; its press then does nothing.
  cover.reset();
  patch.view->onMouseDown({5, 5}, false);
  EXPECT_EQ(clicks, 1);
}

}  // namespace
