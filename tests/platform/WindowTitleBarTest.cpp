// The title bar of a titled window: its three buttons act through the window's own paths and
// only as its style mask allows, and the picture shows them, the rounded top and the shadow.

#include "platform/ProcessInfo.h"
#include "platform/Screen.h"
#include "platform/Window.h"
#include "platform/sim/DesktopRenderer.h"
#include "tests/support/TestWorld.h"

#include <cmath>
#include <memory>
#include <utility>

using namespace platform;

namespace {

class WindowTitleBarTest : public testsupport::WorldTest {
 protected:
  // The global point (top-left space) at the centre of one of the window's title buttons.
  Point centreOf(const Window& window, Window::TitleButton button) {
    const Rect inWindow = window.titleButtonFrame(button);
    const Rect onScreen = window.convertRectToScreen(inWindow);
    const Rect global = ScreenSpace::globalFromAppKit(onScreen, Screens::all().front().frame.height());
    return Point{global.midX(), global.midY()};
  }
  const sim::SimWindow* record(const Window& window) {
    for (const auto& entry : driver.desktop().windows()) {
      if (entry.number == window.windowNumber()) return &entry;
    }
    return nullptr;
  }
};

// Answers the close question as told and counts what it hears.
struct CloseRecorder : WindowDelegate {
  bool allow = false;
  int asked = 0;
  int closing = 0;
  bool windowShouldClose(Window&) override {
    ++asked;
    return allow;
  }
  void windowWillClose(Window&) override { ++closing; }
};

constexpr unsigned kStandard = WindowStyle::titled | WindowStyle::closable | WindowStyle::miniaturizable | WindowStyle::resizable;

TEST_F(WindowTitleBarTest, TheCloseButtonAsksTheDelegateThenClosesThroughTheNormalPath) {
  Window window(Rect::make(200, 300, 320, 200), kStandard);
  CloseRecorder delegate;
  window.setDelegate(&delegate);
  window.makeKeyAndOrderFront();

  driver.postClick(centreOf(window, Window::TitleButton::close));
  EXPECT_EQ(delegate.asked, 1);
  EXPECT_EQ(delegate.closing, 0);
  EXPECT_TRUE(window.isVisible()) << "the delegate said no";

  delegate.allow = true;
  driver.postClick(centreOf(window, Window::TitleButton::close));
  EXPECT_EQ(delegate.asked, 2);
  EXPECT_EQ(delegate.closing, 1);
  EXPECT_FALSE(window.isVisible());
}

TEST_F(WindowTitleBarTest, APressThatLeavesTheButtonDoesNothing) {
  Window window(Rect::make(200, 300, 320, 200), kStandard);
  CloseRecorder delegate;
  delegate.allow = true;
  window.setDelegate(&delegate);
  window.makeKeyAndOrderFront();
  const Point close = centreOf(window, Window::TitleButton::close);
  driver.postMouseDown(close);
  driver.postMouseUp(Point{close.x + 60, close.y});
  EXPECT_EQ(delegate.asked, 0);
  EXPECT_TRUE(window.isVisible());
}

TEST_F(WindowTitleBarTest, MinimiseAndZoomActOnlyWhenTheStyleMaskHasThem) {
  Window plain(Rect::make(200, 300, 320, 200), WindowStyle::titled);
  CloseRecorder delegate;
  delegate.allow = true;
  plain.setDelegate(&delegate);
  plain.makeKeyAndOrderFront();
  const Rect before = plain.frame();
  for (const auto button : {Window::TitleButton::close, Window::TitleButton::miniaturize, Window::TitleButton::zoom}) {
    EXPECT_FALSE(plain.isTitleButtonEnabled(button));
    driver.postClick(centreOf(plain, button));
  }
  EXPECT_EQ(delegate.asked, 0);
  EXPECT_TRUE(plain.isVisible());
  EXPECT_FALSE(plain.isMiniaturized());
  EXPECT_EQ(plain.frame(), before);
  plain.orderOut();

  Window full(Rect::make(200, 300, 320, 200), kStandard);
  full.makeKeyAndOrderFront();
  const Rect earlier = full.frame();
  driver.postClick(centreOf(full, Window::TitleButton::zoom));
  EXPECT_EQ(full.frame(), Screens::all().front().visibleFrame);
  EXPECT_TRUE(full.isZoomed());
  driver.postClick(centreOf(full, Window::TitleButton::zoom));
  EXPECT_EQ(full.frame(), earlier);

  driver.postClick(centreOf(full, Window::TitleButton::miniaturize));
  EXPECT_TRUE(full.isMiniaturized());
  EXPECT_FALSE(full.isKeyWindow());
}

TEST_F(WindowTitleBarTest, ThePictureHasFourRoundedCornersAndButtonsDrawnByState) {
  Window window(Rect::make(200, 300, 320, 200), WindowStyle::titled | WindowStyle::closable);
  window.makeKeyAndOrderFront();
  // The key window of the active program: its buttons in colour.
  driver.activateApp(ProcessInfo::processIdentifier());
  const ImageRef picture = window.render(1);
  ASSERT_TRUE(picture);
  // Each very corner lies outside the rounding, top and bottom alike; the edges between are solid.
  const int right = picture->width() - 1;
  const int bottom = picture->height() - 1;
  for (const auto& [x, y] : {std::pair{0, 0}, std::pair{right, 0}, std::pair{0, bottom}, std::pair{right, bottom}}) {
    EXPECT_EQ(picture->pixel(x, y).a, 0) << x << "," << y;
  }
  EXPECT_EQ(picture->pixel(0, bottom / 2).a, 255);
  EXPECT_EQ(picture->pixel(right / 2, bottom).a, 255);
  // The close button in red, the minimise and zoom buttons (not in the mask) in a faint grey.
  const auto centre = [&](Window::TitleButton button) {
    const Rect box = window.titleButtonFrame(button);
    return picture->pixel(static_cast<int>(box.midX()), static_cast<int>(window.frame().height() - box.midY()));
  };
  const Pixel close = centre(Window::TitleButton::close);
  EXPECT_GT(close.r, 200);
  EXPECT_LT(close.g, 140);
  const Pixel zoom = centre(Window::TitleButton::zoom);
  EXPECT_LT(std::abs(zoom.r - zoom.g), 12) << "a disabled button has no colour";
  EXPECT_NE(centre(Window::TitleButton::miniaturize), close);
}

// Whether the close button's centre shows colour (red) or grey in the window's picture.
bool closeButtonInColour(Window& window) {
  const ImageRef picture = window.render(1);
  const Rect box = window.titleButtonFrame(Window::TitleButton::close);
  const Pixel p = picture->pixel(static_cast<int>(box.midX()), static_cast<int>(window.frame().height() - box.midY()));
  return p.r > 200 && p.g < 140;
}

TEST_F(WindowTitleBarTest, OnlyTheKeyWindowOfTheActiveProgramDrawsItsButtonsInColour) {
  Window back(Rect::make(100, 300, 320, 200), kStandard);
  Window front(Rect::make(500, 300, 320, 200), kStandard);
  back.makeKeyAndOrderFront();
  front.makeKeyAndOrderFront();
  EXPECT_FALSE(closeButtonInColour(front)) << "the program is not active: every window's buttons are grey";
  EXPECT_FALSE(front.drawsTitleBarActive());

  driver.activateApp(ProcessInfo::processIdentifier());
  EXPECT_TRUE(closeButtonInColour(front));
  EXPECT_FALSE(closeButtonInColour(back)) << "not key: grey";

  // A click on the window behind makes it key (and main): the colours move with the keyboard.
  driver.postClick(Point{260, 900 - 400});
  ASSERT_TRUE(back.isKeyWindow());
  EXPECT_TRUE(closeButtonInColour(back));
  EXPECT_FALSE(closeButtonInColour(front)) << "two windows never both look active";

  // Another application coming forward greys them all.
  const pid_t other = driver.launchApp("com.example.Other", "Other");
  driver.activateApp(other);
  EXPECT_FALSE(closeButtonInColour(back));
  EXPECT_FALSE(back.drawsTitleBarActive());
}

TEST_F(WindowTitleBarTest, OnlyTitledWindowsCastTheSoftShadow) {
  const auto shadeBelow = [&](unsigned style) {
    Window window(Rect::make(200, 300, 320, 200), style);
    window.orderFront();
    const Rect bounds = record(window)->bounds;
    const auto picture = sim::DesktopRenderer::renderArea(driver.desktop(), 0, bounds.insetBy(-30, -30), 1, {});
    window.orderOut();
    // Three points below the window's foot, at its middle.
    const Pixel p = picture->pixel(30 + static_cast<int>(bounds.width() / 2), 30 + static_cast<int>(bounds.height()) + 3);
    return static_cast<int>(p.r) + p.g + p.b;
  };
  const int plain = shadeBelow(WindowStyle::borderless);
  const int titled = shadeBelow(kStandard);
  EXPECT_LT(titled, plain - 20) << "the ground below a titled window is darker";
}

}  // namespace
