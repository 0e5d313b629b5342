#include "platform/sim/FullScreenWorld.h"

#include "platform/EventMonitor.h"
#include "platform/NotificationCenter.h"
#include "platform/Screen.h"
#include "platform/ScreenCapture.h"
#include "platform/Spaces.h"
#include "platform/Window.h"
#include "platform/WindowServer.h"
#include "platform/sim/DesktopRenderer.h"
#include "platform/sim/ShellWorld.h"
#include "tests/support/TestWorld.h"

#include <cmath>
#include <cstdlib>
#include <optional>

using namespace platform;

namespace {

class FullScreenSpacesTest : public testsupport::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    busy = driver.launchApp("com.example.busy", "Busy");
    driver.movePointer({700, 400});  // away from the top row, where the bar would come down
    spaceChanges = std::make_unique<NotificationCenter::Token>(NotificationCenter::shared().addObserver(
        Spaces::kActiveSpaceDidChangeNotification, [this](const Notification&) { ++changes; }));
  }

  // Enters full screen on the first display and lets the slide finish.
  const sim::FullScreenWorld::Space& enterBusy() {
    const std::uint64_t number = driver.enterFullScreen(busy, 1);
    driver.advance(1);
    return *sim::FullScreenWorld::shared().space(number);
  }

  static std::optional<WindowInfo> listed(std::uint32_t number) {
    for (const auto& window : WindowServer::windowList(WindowListOption::all)) {
      if (window.number == number) return window;
    }
    return std::nullopt;
  }
  // The bar window the program takes for a display's bar: on screen, layer 24, at the top.
  static std::optional<WindowInfo> barAtTop() {
    for (const auto& window : WindowServer::windowList(WindowListOption::onScreenExcludingDesktop)) {
      if (window.layer == WindowLayer::mainMenu && window.bounds.minY() == 0 && window.name == "Dodirer") return window;
    }
    return std::nullopt;
  }
  static Screen mainScreen() { return Screens::all().front(); }

  pid_t busy = 0;
  int changes = 0;
  std::unique_ptr<NotificationCenter::Token> spaceChanges;
};

TEST_F(FullScreenSpacesTest, TheApplicationFillsTheDisplayAndItsBarWaitsAboveTheTopEdge) {
  const auto desktopBar = barAtTop();
  ASSERT_TRUE(desktopBar.has_value());
  EXPECT_LT(mainScreen().visibleFrame.maxY(), mainScreen().frame.maxY());

  const auto& space = enterBusy();
  EXPECT_EQ(sim::ShellWorld::shared().currentSpace, space.number);
  // No band is reserved for a bar, and no bar window lies at the top.
  EXPECT_EQ(mainScreen().visibleFrame, mainScreen().frame);
  EXPECT_FALSE(barAtTop().has_value());
  EXPECT_FALSE(listed(desktopBar->number)->isOnScreen);
  EXPECT_EQ(driver.desktop().frontmostPid(), busy);

  const auto app = listed(space.appWindow);
  ASSERT_TRUE(app.has_value());
  EXPECT_EQ(app->ownerPid, busy);
  EXPECT_EQ(app->layer, 0);
  EXPECT_EQ(app->bounds, Rect::make(0, 0, 1440, 900));
  EXPECT_TRUE(app->isOnScreen);
  const auto bar = listed(space.barWindow);
  ASSERT_TRUE(bar.has_value());
  EXPECT_EQ(bar->layer, WindowLayer::mainMenu);
  EXPECT_EQ(bar->name, "Dodirer");
  EXPECT_EQ(bar->bounds, Rect::make(0, -24, 1440, 24));
  EXPECT_NE(bar->number, desktopBar->number);
}

TEST_F(FullScreenSpacesTest, ThePointerPullsTheBarDownAndTheStripFollowsIt) {
  const auto& space = enterBusy();
  struct Step {
    Point pointer;
    bool down;
    const char* why;
  };
  const Step steps[] = {
      {{700, 3}, false, "near the top is not the top row"},
      {{700, 0.5}, true, "the top row pulls the bar down"},
      {{700, 20}, true, "on the bar it stays"},
      {{700, 50}, true, "on the strip under the bar it stays"},
      {{700, 53}, false, "below bar and strip it goes up"},
      {{700, 10}, false, "coming back to the bar does not pull it down"},
      {{700, 0}, true, "the top row again"},
      {{1500, 0}, false, "off the display"},
  };
  for (const Step& step : steps) {
    driver.movePointer(step.pointer);
    const auto bar = listed(space.barWindow);
    const auto strip = listed(space.stripWindow);
    ASSERT_TRUE(bar && strip);
    EXPECT_EQ(barAtTop().has_value(), step.down) << step.why;
    EXPECT_EQ(bar->isOnScreen, step.down) << step.why;
    EXPECT_EQ(bar->bounds.minY(), step.down ? 0 : -24) << step.why;
    // The title-bar strip: invisible at the top while the bar is up, opaque at its foot when down.
    EXPECT_EQ(strip->ownerPid, busy);
    EXPECT_EQ(strip->bounds, Rect::make(0, step.down ? 24 : 0, 1440, 28)) << step.why;
    EXPECT_EQ(strip->alpha, step.down ? 1 : 0) << step.why;
  }
  // Still no band: the program tells a desktop bar by the band.
  EXPECT_EQ(mainScreen().visibleFrame, mainScreen().frame);
}

TEST_F(FullScreenSpacesTest, AMovePostedThroughTheWindowServerMovesTheBarBeforeMonitorsHearIt) {
  const auto& space = enterBusy();
  std::vector<bool> seenDown;
  auto monitor = EventMonitor::addGlobal(eventMask(EventType::mouseMoved), [&](const Event&) {
    seenDown.push_back(listed(space.barWindow)->isOnScreen);
  });
  driver.postMouseMove({600, 0});
  driver.runUntilIdle();
  driver.postMouseMove({600, 300});
  driver.runUntilIdle();
  EXPECT_EQ(seenDown, (std::vector<bool>{true, false}));
  EventMonitor::remove(monitor);
}

TEST_F(FullScreenSpacesTest, PicturesShowTheSolidBarInTheApplicationsColourWithItsIcons) {
  const auto& space = enterBusy();
  driver.grant(sim::Permission::screenRecording);
  driver.movePointer({700, 0});
  const auto bar = listed(space.barWindow);
  ASSERT_TRUE(bar && bar->isOnScreen);

  ImageRef shot;
  ScreenCapture::captureImage(ContentFilter::desktopIndependentWindow(bar->number),
                              StreamConfiguration{Rect::make(0, 0, 1440, 24), 2880, 48},
                              [&](ImageRef picture, std::optional<CaptureError>) { shot = picture; });
  driver.runUntilIdle();
  ASSERT_TRUE(shot);
  const auto expected = [&](const Pixel& p) {
    return std::abs(p.r - std::lround(space.colour.red * 255)) <= 1 &&
           std::abs(p.g - std::lround(space.colour.green * 255)) <= 1 &&
           std::abs(p.b - std::lround(space.colour.blue * 255)) <= 1 && p.a == 255;
  };
  EXPECT_TRUE(expected(shot->pixel(1, 1)));
  // Opaque everywhere; the status items on the right carry ink that differs from the fill.
  int ink = 0;
  for (int y = 0; y < shot->height(); ++y) {
    for (int x = 0; x < shot->width(); ++x) {
      ASSERT_EQ(shot->pixel(x, y).a, 255);
      if (x > 2400 && !expected(shot->pixel(x, y))) ++ink;
    }
  }
  EXPECT_GT(ink, 100);

  // The screen: the application's colour below the bar, the bar itself when down, and the
  // program's panel on top.
  Panel panel(Rect::make(100, 700, 200, 100), WindowStyle::borderless);
  panel.setCollectionBehavior(CollectionBehavior::canJoinAllSpaces);
  panel.setLevel(WindowLevel::statusBar);
  panel.orderFront();
  const auto screen = sim::DesktopRenderer::render(driver.desktop().displays().front());
  ASSERT_TRUE(screen);
  EXPECT_TRUE(expected(screen->pixel(1400, 1200)));
  EXPECT_TRUE(expected(screen->pixel(1200, 2)));
  EXPECT_FALSE(expected(screen->pixel(400, 300)));  // under the panel
}

TEST_F(FullScreenSpacesTest, ASlideMovesAllSpacesPanelsAndTheIncomingBarThenAnnouncesTheChange) {
  Panel everywhere(Rect::make(100, 700, 200, 100), WindowStyle::borderless);
  everywhere.setCollectionBehavior(CollectionBehavior::canJoinAllSpaces);
  everywhere.orderFront();
  Panel desktopOnly(Rect::make(400, 700, 200, 100), WindowStyle::borderless);
  desktopOnly.orderFront();
  const std::uint32_t desktopBar = barAtTop()->number;

  const std::uint64_t number = driver.enterFullScreen(busy, 1);
  const auto& space = *sim::FullScreenWorld::shared().space(number);
  // Time 0, 0.1, 0.2, 0.3 s into the slide: the incoming Space comes in from the right.
  for (int quarter = 0; quarter < 4; ++quarter) {
    const double offset = 1440 * (1 - quarter / 4.0);
    EXPECT_DOUBLE_EQ(listed(everywhere.windowNumber())->bounds.minX(), 100 + offset) << quarter;
    EXPECT_DOUBLE_EQ(listed(space.barWindow)->bounds.minX(), offset) << quarter;
    EXPECT_EQ(listed(space.barWindow)->bounds.minY(), 0);
    EXPECT_TRUE(listed(space.barWindow)->isOnScreen);
    EXPECT_EQ(changes, 0) << "announced at the end of the slide";
    driver.advance(0.1);
  }
  EXPECT_FALSE(listed(desktopOnly.windowNumber())->isOnScreen);
  driver.advance(0.1);  // 0.4 s: home again, and the bar goes up
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(listed(everywhere.windowNumber())->bounds.minX(), 100);
  EXPECT_FALSE(listed(space.barWindow)->isOnScreen);

  // Back to the desktop: from the left this time, with the desktop's bar sliding in.
  driver.movePointer({700, 400});
  driver.switchSpace(1);
  driver.advance(0.1);
  EXPECT_DOUBLE_EQ(listed(everywhere.windowNumber())->bounds.minX(), 100 - 1440 * 0.75);
  EXPECT_DOUBLE_EQ(listed(desktopBar)->bounds.minX(), -1440 * 0.75);
  driver.advance(0.3);
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(listed(desktopBar)->bounds.minX(), 0);
  EXPECT_TRUE(listed(desktopBar)->isOnScreen);
  EXPECT_TRUE(listed(desktopOnly.windowNumber())->isOnScreen);
  EXPECT_FALSE(listed(space.appWindow)->isOnScreen);
  EXPECT_LT(mainScreen().visibleFrame.maxY(), mainScreen().frame.maxY());

  // A switch within a slide takes it over: one announcement, when the last slide ends.
  driver.switchSpace(number);
  driver.advance(0.2);
  driver.switchSpace(1);
  driver.advance(0.39);
  EXPECT_EQ(changes, 2);
  driver.advance(0.01);
  EXPECT_EQ(changes, 3);
  // Unknown Spaces and the current one change nothing.
  driver.switchSpace(42);
  driver.switchSpace(1);
  driver.advance(1);
  EXPECT_EQ(changes, 3);
}

TEST_F(FullScreenSpacesTest, WindowNumberAtFindsTheTopmostWindowBelowAGivenOne) {
  // AppKit points: y up from the bottom of the 900 pt main display.
  const std::uint32_t back = driver.addOverlayWindow(Rect::make(100, 100, 300, 300), "com.example.back", 0, "Back");
  const std::uint32_t front = driver.addOverlayWindow(Rect::make(200, 200, 300, 300), "com.example.front", 25, "Front");
  const Point both{250, 900 - 250.0};
  EXPECT_EQ(WindowServer::windowNumberAt(both, 0), front);
  EXPECT_EQ(WindowServer::windowNumberAt(both, front), back);
  // Below the back window lies only the desktop picture.
  const std::uint32_t underBack = WindowServer::windowNumberAt(both, back);
  ASSERT_NE(underBack, 0u);
  EXPECT_EQ(listed(underBack)->layer, WindowLayer::desktop);
  EXPECT_EQ(WindowServer::windowNumberAt(both, underBack), 0u);
  // The right and bottom edges are outside; off every display there is nothing; an unknown
  // window has nothing below it.
  EXPECT_EQ(WindowServer::windowNumberAt({399.5, 900 - 150.0}, 0), back);
  EXPECT_NE(WindowServer::windowNumberAt({400, 900 - 150.0}, 0), back);
  EXPECT_EQ(WindowServer::windowNumberAt({-50, 450}, 0), 0u);
  EXPECT_EQ(WindowServer::windowNumberAt(both, 99999), 0u);
}

}  // namespace
