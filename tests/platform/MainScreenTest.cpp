#include "platform/Screen.h"

#include "platform/Geometry.h"
#include "platform/SharedApplication.h"
#include "platform/Window.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using platform::Point;
using platform::Rect;
using platform::Screens::main;

class MainScreenTest : public testsupport::WorldTest {
 protected:
  std::unique_ptr<platform::Window> windowAt(Rect content) {
    auto window = std::make_unique<platform::Window>(content, platform::WindowStyle::titled | platform::WindowStyle::closable);
    window->orderFront();
    return window;
  }
  // A click in the middle of a window's content, as the user makes it on the screen.
  void clickInto(const platform::Window& window) {
    const Rect global = platform::ScreenSpace::globalFromAppKit(window.frame(), 900);
    driver.postClick(Point{global.midX(), global.maxY() - 20});
    driver.runUntilIdle();
  }
};

TEST_F(MainScreenTest, TheMainScreenIsTheKeyWindowsAndTheMenuBarsWhenNoneIsKey) {
  // The built-in display (with the menu bar) at the origin, a second one to its right.
  const std::uint32_t side = driver.addDisplay(Rect::make(1440, 0, 1280, 800), 2, "Side");
  const std::uint32_t builtIn = platform::Screens::mainDisplayID();
  ASSERT_NE(side, builtIn);
  ASSERT_EQ(main()->number, builtIn) << "no window is key";

  auto onSide = windowAt(Rect::make(1700, 200, 400, 300));
  auto onBuiltIn = windowAt(Rect::make(200, 200, 400, 300));
  clickInto(*onSide);
  ASSERT_TRUE(onSide->isKeyWindow());
  EXPECT_EQ(main()->number, side);
  EXPECT_EQ(main()->frame, Rect::make(1440, 0, 1280, 800));
  // The display with the menu bar stays the first screen and the main display.
  EXPECT_EQ(platform::Screens::all().front().number, builtIn);
  EXPECT_EQ(platform::Screens::mainDisplayID(), builtIn);

  clickInto(*onBuiltIn);
  ASSERT_TRUE(onBuiltIn->isKeyWindow());
  EXPECT_EQ(main()->number, builtIn);

  // A window that mostly hangs over the second display puts the main screen there.
  clickInto(*onSide);
  onSide->setFrameOrigin(Point{1300, 200});
  EXPECT_EQ(main()->number, side);

  onSide->close();
  onBuiltIn->close();
  EXPECT_EQ(platform::SharedApplication::keyWindow(), nullptr);
  EXPECT_EQ(main()->number, builtIn);
}

}  // namespace
