#include "menu-bar/cover/DodiRerDesktopReveal.h"

#include "tests/support/TestWorld.h"

#include <gmock/gmock.h>

#include <limits>

using DodiRerDesktopReveal::Window;
using platform::Rect;

namespace {

TEST(DodiRerDesktopReveal, RevealedOnlyByALargeWindowManagerWindowAtLayer18) {
  struct Case {
    Window window;
    bool revealed;
    const char* why;
  };
  const Case cases[] = {
      {{"WindowManager", 18, Rect::make(0, 0, 200, 200)}, true, "200 x 200 is just enough"},
      {{"WindowManager", 18, Rect::make(10, 40, 1512, 900)}, true, "a screen-sized sweep"},
      {{"WindowManager", 18, Rect::make(0, 0, 200, 199)}, false, "one point too low"},
      {{"WindowManager", 18, Rect::make(0, 0, 199, 200)}, false, "one point too narrow"},
      {{"WindowManager", 17, Rect::make(0, 0, 400, 400)}, false, "another layer"},
      {{"Dock", 18, Rect::make(0, 0, 400, 400)}, false, "another owner"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DodiRerDesktopReveal::isRevealed({c.window}), c.revealed) << c.why;
  }
  EXPECT_FALSE(DodiRerDesktopReveal::isRevealed({}));
  EXPECT_TRUE(DodiRerDesktopReveal::isRevealed({{"Dock", 20, Rect::make(0, 0, 9, 9)}, cases[0].window}));
}

TEST(DodiRerDesktopReveal, DarkenedOnlyWhenEveryChannelDropsATenth) {
  struct Case {
    std::vector<int> before;
    std::vector<int> after;
    bool darkened;
    const char* why;
  };
  const Case cases[] = {
      {{100, 100, 100}, {90, 90, 90}, true, "exactly 0.9 counts"},
      {{100, 100, 100}, {91, 90, 90}, false, "one channel short"},
      {{200, 120, 60}, {20, 10, 5, 255}, true, "a fourth value is ignored"},
      {{19, 10, 10}, {0, 0, 0}, false, "too dark a bar to tell"},
      {{20, 0, 0}, {18, 0, 0}, true, "a brightest channel of 20 is enough; zero stays zero"},
      {{100, 100}, {10, 10, 10}, false, "before too short"},
      {{100, 100, 100}, {10, 10}, false, "after too short"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DodiRerDesktopReveal::barDarkened(c.before, c.after), c.darkened) << c.why;
  }
}

class DesktopRevealWorldTest : public testsupport::WorldTest {};

TEST_F(DesktopRevealWorldTest, ReadsTheWindowListOnlyFrom27) {
  driver.addOverlayWindow(Rect::make(100, 100, 600, 400), "com.apple.WindowManager", 18, "WindowManager");
  driver.setOSVersion(26);
  EXPECT_FALSE(DodiRerDesktopReveal::readNow());
  driver.setOSVersion(27);
  EXPECT_TRUE(DodiRerDesktopReveal::readNow());
}

TEST_F(DesktopRevealWorldTest, AnOverlayOfAnotherOwnerOrLayerIsNoReveal) {
  driver.setOSVersion(27);
  driver.addOverlayWindow(Rect::make(100, 100, 600, 400), "com.apple.WindowManager", 17, "WindowManager");
  driver.addOverlayWindow(Rect::make(100, 100, 600, 400), "com.example.sweeper", 18, "Sweeper");
  EXPECT_FALSE(DodiRerDesktopReveal::readNow());
}

}  // namespace
