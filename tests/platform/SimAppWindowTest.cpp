// Windows of other running applications in the window list: placed front of their layer,
// moved and faded as the application does, and gone when it quits.

#include "platform/WindowServer.h"
#include "tests/support/TestWorld.h"

#include <algorithm>

using namespace platform;

namespace {

class SimAppWindowTest : public testsupport::WorldTest {
 protected:
  // Keeps the order of the window list, which runs front to back, so the first number is the
  // frontmost window of that layer.
  static std::vector<std::uint32_t> numbersAt(int layer) {
    std::vector<std::uint32_t> out;
    for (const auto& window : WindowServer::windowList(WindowListOption::onScreenExcludingDesktop)) {
      if (window.layer == layer) out.push_back(window.number);
    }
    return out;
  }
};

TEST_F(SimAppWindowTest, ListsTheWindowAsItsOwnersFrontmostOfItsLayer) {
  const pid_t busy = driver.launchApp("com.example.Busy", "Busy");
  const std::uint32_t back = driver.addAppWindow(busy, Rect::make(0, 100, 400, 300));
  // Added after the other window and therefore in front of it. It starts 4 points above the
  // screen's top, and its bounds must be listed as given, not clipped.
  const std::uint32_t strip = driver.addAppWindow(busy, Rect::make(0, -4, 1440, 28), 0, 0.5, "Strip");
  // Zero is what addAppWindow returns when it refuses, so it cannot be a real window's number.
  ASSERT_NE(back, 0u);
  ASSERT_NE(strip, 0u);

  const auto listed = WindowServer::window(strip);
  ASSERT_TRUE(listed);
  EXPECT_EQ(listed->ownerPid, busy);
  EXPECT_EQ(listed->ownerName, "Busy");
  EXPECT_EQ(listed->bundleIdentifier, std::optional<std::string>("com.example.Busy"));
  EXPECT_EQ(listed->bounds, Rect::make(0, -4, 1440, 28));
  EXPECT_DOUBLE_EQ(listed->alpha, 0.5);
  EXPECT_EQ(listed->name, "Strip");
  const auto ordinary = numbersAt(0);
  ASSERT_EQ(ordinary.size(), 2u);
  EXPECT_EQ(ordinary[0], strip);
  EXPECT_EQ(ordinary[1], back);

  // A higher layer still lists in front of the ordinary windows.
  const std::uint32_t floating = driver.addAppWindow(busy, Rect::make(10, 10, 50, 50), 3);
  const auto all = WindowServer::windowList(WindowListOption::onScreenExcludingDesktop);
  const auto at = [&](std::uint32_t number) {
    // A window that is not listed gets the list's size as its position, so a missing floating
    // window fails the comparison below.
    return std::ranges::find(all, number, &WindowInfo::number) - all.begin();
  };
  EXPECT_LT(at(floating), at(strip));
}

TEST_F(SimAppWindowTest, MovesFadesAndRefusesUnknownOwnersAndWindows) {
  const pid_t busy = driver.launchApp("com.example.Busy", "Busy");
  // Starts out of sight twice over: from -28 with a height of 28 it ends at the screen's top edge,
  // and its alpha is 0. It can still be moved and faded in by number.
  const std::uint32_t strip = driver.addAppWindow(busy, Rect::make(0, -28, 1440, 28), 0, 0);

  EXPECT_TRUE(driver.setWindowFrame(strip, Rect::make(0, 24, 1440, 28)));
  EXPECT_TRUE(driver.setWindowAlpha(strip, 1));
  const auto listed = WindowServer::window(strip);
  ASSERT_TRUE(listed);
  EXPECT_EQ(listed->bounds, Rect::make(0, 24, 1440, 28));
  EXPECT_DOUBLE_EQ(listed->alpha, 1);

  // No process or window here has the number 99999; an unknown owner gives 0 and an unknown window
  // gives false.
  EXPECT_EQ(driver.addAppWindow(99999, Rect::make(0, 0, 10, 10)), 0u);
  EXPECT_FALSE(driver.setWindowFrame(99999, Rect::make(0, 0, 10, 10)));
  EXPECT_FALSE(driver.setWindowAlpha(99999, 1));

  driver.quitApp(busy);
  EXPECT_FALSE(WindowServer::window(strip));
}

}  // namespace
