// How the simulated window server shades the bars: a dimmed dark bar darker where the display
// says so, bars over the revealed desktop at three quarters of their light.

#include "platform/sim/DesktopRenderer.h"

#include "platform/Screen.h"
#include "platform/WindowServer.h"
#include "tests/support/TestWorld.h"

using namespace platform;

namespace {

class SimBarShadingTest : public testsupport::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    driver.setOSVersion(27);
    driver.setDarkMode(true);
    second = driver.addDisplay(Rect::make(1440, 0, 1440, 900));
    driver.runUntilIdle();
  }
  // The red of a point in the middle of the first display's bar, behind the bar window.
  int barRed() {
    const auto picture = sim::DesktopRenderer::renderArea(driver.desktop(), 0, Rect::make(600, 0, 20, 20), 2,
                                                          sim::DesktopRenderer::Filter{});
    return picture ? picture->pixel(10, 20).r : -1;
  }
  std::uint32_t second = 0;
};

TEST_F(SimBarShadingTest, AnInactiveDarkBarDarkensOnlyWhereTheDisplaySaysSo) {
  const int bright = barRed();
  ASSERT_GT(bright, 20);
  driver.setActiveBarDisplay(second);
  EXPECT_EQ(barRed(), bright) << "inactive, but this display keeps its colour";
  driver.setBarDimmedDarkens(1, true);
  EXPECT_LT(barRed(), bright - 5);
  driver.setActiveBarDisplay(1);
  EXPECT_EQ(barRed(), bright) << "the active bar is never darkened";
}

TEST_F(SimBarShadingTest, TheRevealedDesktopShowsInTheWindowListAndDarkensTheBars) {
  const int bright = barRed();
  driver.setDesktopRevealed(true);
  bool listed = false;
  for (const auto& window : WindowServer::windowList(WindowListOption::onScreenOnly)) {
    listed = listed || (window.ownerName == "WindowManager" && window.layer == 18);
  }
  EXPECT_TRUE(listed);
  EXPECT_NEAR(barRed(), bright * 0.75, 1);
  driver.setDesktopRevealed(false);
  EXPECT_EQ(barRed(), bright);
}

}  // namespace
