// The cover's pause for a full-screen app's bar: how it begins and ends, how Space changes
// pause and resume it, and how the slide watch follows a Space sliding in, on the simulated
// desktop and its virtual clock.

#include "menu-bar/cover/DodiRerCoverController.h"

#include "menu-bar/cover/BarLookup.h"
#include "menu-bar/cover/DodiRerCoverPanel.h"
#include "menu-bar/cover/LogText.h"
#include "menu-bar/full-screen/FullScreenBarPicture.h"
#include "menu-bar/full-screen/SlideWatch.h"
#include "menu-bar/full-screen/SolidBarPause.h"
#include "menu-bar/packed/PackedCover.h"
#include "menu-bar/packed/PackedInkReading.h"
#include "menu-bar/shield/OverflowShield.h"
#include "menu-bar/sweep/SweepStart.h"
#include "platform/NotificationCenter.h"
#include "platform/Spaces.h"
#include "platform/Timer.h"
#include "tests/menu-bar/manager/ManagerTestWorld.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

namespace {

using managertest::ManagerWorldTest;
using platform::Rect;

constexpr double kTick = 1.0 / 30;

class CoverSpacesTest : public ManagerWorldTest {
 protected:
  // Busy's three icons under a packed cover on the notched main display.
  void SetUp() override {
    ManagerWorldTest::SetUp();
    hideBusyUnderPackedCover(3);
    ASSERT_TRUE(manager->sweepStart().packedLayoutShowing());
    ASSERT_TRUE(cover().panel());
    home_ = cover().panel()->frame();
  }

  DodiRerCoverController& cover() { return *manager->cover; }
  DodiRerCoverPanel& coverPanel() { return *cover().panel(); }

  // The desktop bar of the main display leaves the screen, as in a full-screen app's Space, or comes back.
  void showDesktopBar(bool shown) {
    sim::BarLook look = driver.display(1)->look;
    look.hidden = !shown;
    driver.setBarLook(1, look);
  }
  std::uint32_t desktopBarWindow() {
    const auto screen = platform::Screens::all().front();
    return BarLookup::barWindow(screen.frame.minX(), screen).value_or(0);
  }

  // Pauses the cover and lets the slide watch fix its home on the first tick.
  void pauseAndSettle() {
    cover().solidBarPause().suspendForSolidBar("solid bar");
    driver.advance(kTick);
    ASSERT_EQ(cover().slides().homeX(), home_.minX());
  }
  // The cover's window stands `dx` points from home, as the window list will report it.
  void slideTo(double dx) {
    coverPanel().setFrame(home_.offsetBy(dx, 0), false);
    driver.advance(kTick);
  }

  Rect home_;
};

TEST_F(CoverSpacesTest, APauseBuildsItsWatchesAndOneResumeTakesThemDown) {
  cover().solidBarPause().suspendForSolidBar("solid bar");
  EXPECT_TRUE(cover().solidBarPause().suspendedForSolidBar());
  EXPECT_EQ(logged("COVER suspended - solid bar"), 1);
  EXPECT_EQ(coverPanel().alphaValue(), 0);
  EXPECT_TRUE(coverPanel().ignoresMouseEvents());
  EXPECT_TRUE(cover().fullScreenBar().reveal()) << "the packed cover watches for the full-screen bar coming down";
  ASSERT_TRUE(cover().slides().timer());
  EXPECT_TRUE(cover().slides().timer()->isValid());
  EXPECT_DOUBLE_EQ(cover().slides().timer()->interval(), 1.0 / 30);
  EXPECT_DOUBLE_EQ(cover().slides().timer()->tolerance(), 0.005);
  const auto watch = cover().slides().timer();

  cover().solidBarPause().suspendForSolidBar("again");
  EXPECT_EQ(logged("COVER suspended"), 1) << "already paused";

  cover().solidBarPause().resumeAfterSolidBar();
  EXPECT_FALSE(cover().solidBarPause().suspendedForSolidBar());
  EXPECT_EQ(logged("COVER resumed - desktop bar back"), 1);
  EXPECT_FALSE(cover().fullScreenBar().reveal());
  EXPECT_FALSE(cover().slides().timer());
  EXPECT_FALSE(watch->isValid());
  EXPECT_FALSE(cover().slides().homeX());
  EXPECT_EQ(coverPanel().alphaValue(), 1);
  EXPECT_FALSE(coverPanel().ignoresMouseEvents());

  // The second resume finds nothing paused: no line, nothing touched.
  coverPanel().setAlphaValue(0.5);
  cover().solidBarPause().resumeAfterSolidBar();
  EXPECT_EQ(logged("COVER resumed"), 1);
  EXPECT_EQ(coverPanel().alphaValue(), 0.5);
}

TEST_F(CoverSpacesTest, OnlyAPackedCoverThatIsUpGetsTheFullScreenBarWatch) {
  cover().packed().stateForTesting().reset();
  cover().solidBarPause().suspendForSolidBar("bar left the screen");
  EXPECT_FALSE(cover().fullScreenBar().reveal());
  EXPECT_TRUE(cover().slides().timer()) << "the slide watch runs whatever cover is up";
}

TEST_F(CoverSpacesTest, ASpaceChangeWithNothingUpDoesNothing) {
  DodiRerCoverController lone;
  showDesktopBar(false);
  lone.solidBarPause().spaceChanged();
  driver.advance(2);
  EXPECT_FALSE(lone.solidBarPause().suspendedForSolidBar());
  EXPECT_FALSE(lone.slides().timer());
  EXPECT_EQ(logged("SHIELD follows"), 0);
  EXPECT_EQ(logged("COVER suspended"), 0);
}

TEST_F(CoverSpacesTest, SpacesOfAFullScreenAppPauseTheCoverAndADesktopBringsItBack) {
  showDesktopBar(false);
  cover().solidBarPause().spaceChanged();
  EXPECT_TRUE(cover().solidBarPause().suspendedForSolidBar());
  EXPECT_EQ(logged("COVER suspended - Space change to a full-screen app"), 1);
  EXPECT_EQ(coverPanel().alphaValue(), 0);
  driver.advance(0.3);
  EXPECT_EQ(logged("COVER suspended"), 1) << "the second pass finds the cover paused already";

  showDesktopBar(true);
  cover().solidBarPause().spaceChanged();
  EXPECT_FALSE(cover().solidBarPause().suspendedForSolidBar());
  EXPECT_EQ(logged("COVER back at once - Space change to a desktop"), 1);
  EXPECT_EQ(logged("COVER resumed - desktop bar back"), 1);
  EXPECT_EQ(coverPanel().alphaValue(), 1);
  driver.advance(0.3);
  EXPECT_EQ(logged("COVER back at once"), 1) << "nothing left to resume on the second pass";
}

TEST_F(CoverSpacesTest, ABarKnownAsAFullScreenAppsStaysHiddenOnEachPass) {
  const std::uint32_t bar = desktopBarWindow();
  ASSERT_NE(bar, 0u);
  cover().inkReading().learnBar(true);
  ASSERT_TRUE(cover().fullScreenBar().bars().contains(bar));
  cover().solidBarPause().suspendForSolidBar("solid bar");
  coverPanel().setAlphaValue(1);  // as a slide that looked like the desktop left it

  cover().solidBarPause().spaceChanged();
  const std::string line =
      "COVER stays hidden - Space change to a known full-screen app (bar window " + std::to_string(bar) + ")";
  EXPECT_EQ(logged(line), 1);
  EXPECT_TRUE(cover().solidBarPause().suspendedForSolidBar());
  EXPECT_EQ(coverPanel().alphaValue(), 0);

  driver.advance(0.29);
  EXPECT_EQ(logged(line), 1);
  driver.advance(0.01);
  EXPECT_EQ(logged(line), 2) << "the second pass 0.3 s later";
  EXPECT_EQ(logged("COVER resumed"), 0);
}

TEST_F(CoverSpacesTest, TheShieldAloneFollowsTheSpaceChangeWithItsOwnLine) {
  cover().hide();
  ASSERT_FALSE(cover().shownRegion());
  cover().shield().setShowingForTesting(true);
  showDesktopBar(false);
  cover().solidBarPause().spaceChanged();
  EXPECT_EQ(logged("SHIELD follows the Space change - band true, bar window false"), 1);
  EXPECT_TRUE(cover().solidBarPause().suspendedForSolidBar());

  // Back on the desktop before the second pass, which then resumes.
  cover().shield().setShowingForTesting(false);
  showDesktopBar(true);
  driver.advance(0.3);
  EXPECT_EQ(logged("COVER back at once - Space change to a desktop"), 1);
  EXPECT_FALSE(cover().solidBarPause().suspendedForSolidBar());
}

TEST_F(CoverSpacesTest, TwoPointsIsJitterAndThreeASlideJudgedOnce) {
  pauseAndSettle();
  slideTo(2);
  EXPECT_FALSE(cover().slides().slidingIn());
  EXPECT_EQ(logged("COVER sliding in"), 0);

  slideTo(3);
  EXPECT_TRUE(cover().slides().slidingIn());
  const std::string line = "COVER sliding in with the desktop (x " + LogText::decimalText(home_.minX() + 3) +
                           ", home " + LogText::decimalText(home_.minX()) + ")";
  EXPECT_EQ(logged(line), 1);
  EXPECT_EQ(coverPanel().alphaValue(), 1) << "the desktop slides in, so does the cover";
  EXPECT_TRUE(cover().solidBarPause().suspendedForSolidBar()) << "the pause ends only with a resume";

  slideTo(40);
  slideTo(200);
  EXPECT_EQ(logged("COVER sliding in"), 1) << "one judgement per slide";
}

TEST_F(CoverSpacesTest, ASlideWithAFullScreenAppKeepsTheCoverHidden) {
  const std::uint32_t bar = desktopBarWindow();
  ASSERT_NE(bar, 0u);
  const auto screen = platform::Screens::all().front();
  const auto display = platform::Screens::displayBounds(*screen.number);
  ASSERT_TRUE(display);

  // The incoming bar is one known as a full-screen app's (2.5 pt keeps it within reach).
  cover().fullScreenBar().markBar(bar, true);
  pauseAndSettle();
  slideTo(2.5);
  EXPECT_EQ(logged("COVER sliding in with a full-screen app (bar window " + std::to_string(bar) + ") - stays hidden"),
            1);
  EXPECT_EQ(coverPanel().alphaValue(), 0);

  // A new slide, with an app window filling the display riding in beside the cover.
  cover().fullScreenBar().markBar(bar, false);
  slideTo(0);
  driver.advance(0.5);
  driver.addOverlayWindow(display->offsetBy(40, 0), "com.example.busy", 0, "Busy");
  slideTo(40);
  EXPECT_EQ(logged("COVER sliding in with a full-screen app (its window at x 40.0) - stays hidden"), 1);
  EXPECT_EQ(coverPanel().alphaValue(), 0);
  EXPECT_EQ(logged("COVER sliding in with the desktop"), 0);
}

TEST_F(CoverSpacesTest, ASlideThatGoesBackHidesTheCoverAfterFourTenthsUnlessANewOneStarts) {
  pauseAndSettle();
  slideTo(30);
  ASSERT_EQ(coverPanel().alphaValue(), 1);
  slideTo(1);
  EXPECT_FALSE(cover().slides().slidingIn());
  driver.advance(0.39);
  EXPECT_EQ(logged("COVER slide went back - still full screen"), 0);
  EXPECT_EQ(coverPanel().alphaValue(), 1);
  driver.advance(0.01);
  EXPECT_EQ(logged("COVER slide went back - still full screen"), 1);
  EXPECT_EQ(coverPanel().alphaValue(), 0);

  // Back home, then away again within 0.4 s: the new slide is judged and nothing hides it.
  slideTo(30);
  EXPECT_EQ(logged("COVER sliding in with the desktop"), 2);
  slideTo(0);
  driver.advance(0.2);
  slideTo(25);
  driver.advance(1);
  EXPECT_EQ(logged("COVER slide went back"), 1);
  EXPECT_EQ(coverPanel().alphaValue(), 1);
}

TEST_F(CoverSpacesTest, TheSlideWatchLooksOnlyWhilePausedAndStopsWithTheResume) {
  pauseAndSettle();
  cover().solidBarPause().resumeAfterSolidBar();
  slideTo(50);
  driver.advance(1);
  EXPECT_EQ(logged("COVER sliding in"), 0);
  EXPECT_FALSE(cover().slides().homeX());

  // Paused again, the home is fixed anew where the window stands now.
  cover().solidBarPause().suspendForSolidBar("solid bar");
  driver.advance(kTick);
  EXPECT_EQ(cover().slides().homeX(), home_.minX() + 50);
  EXPECT_EQ(logged("COVER sliding in"), 0);
}

TEST_F(CoverSpacesTest, PendingPassesDoNothingOnceTheControllerIsGone) {
  auto lone = std::make_unique<DodiRerCoverController>();
  lone->shield().setShowingForTesting(true);
  showDesktopBar(false);
  lone->solidBarPause().spaceChanged();
  ASSERT_TRUE(lone->solidBarPause().suspendedForSolidBar());
  lone.reset();
  driver.advance(1);  // the 0.3 s pass and the slide watch find no controller
  EXPECT_EQ(logged("COVER suspended"), 1);
}

TEST_F(CoverSpacesTest, IntoAFullScreenAppsSpaceAndBackOnTheDesktop) {
  // The owner tells the cover of each Space change, as the manager does.
  const auto token = platform::NotificationCenter::shared().addObserver(
      platform::Spaces::kActiveSpaceDidChangeNotification, [this](const platform::Notification&) {
        if (manager && manager->cover) manager->cover->solidBarPause().spaceChanged();
      });
  driver.movePointer({700, 400});  // off the top row, where the full-screen bar would come down
  const pid_t busy = driver.launchApp("Films", 1);
  driver.runUntilIdle();
  const std::uint64_t space = driver.enterFullScreen(busy, 1);
  ASSERT_NE(space, 0u);
  driver.advance(1);
  EXPECT_TRUE(cover().solidBarPause().suspendedForSolidBar());
  EXPECT_EQ(logged("COVER suspended - Space change to a full-screen app"), 1);
  EXPECT_EQ(coverPanel().alphaValue(), 0);

  // Back to the desktop: the slide brings the desktop in with the cover, and its end resumes.
  driver.switchSpace(1);
  driver.advance(0.2);
  EXPECT_EQ(logged("COVER sliding in with the desktop"), 1);
  EXPECT_EQ(coverPanel().alphaValue(), 1);
  EXPECT_TRUE(cover().solidBarPause().suspendedForSolidBar());
  driver.advance(1);
  EXPECT_EQ(logged("COVER back at once - Space change to a desktop"), 1);
  EXPECT_FALSE(cover().solidBarPause().suspendedForSolidBar());
  EXPECT_FALSE(cover().slides().timer());
  EXPECT_EQ(logged("COVER slide went back"), 0);
  EXPECT_EQ(coverPanel().alphaValue(), 1);
  platform::NotificationCenter::shared().removeObserver(token);
}

}  // namespace
