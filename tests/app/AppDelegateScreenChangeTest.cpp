// The delegate's reaction to a changed set of screens and to its own icons moving: what it tells
// the hide manager, at once and on its two timers.

#include "tests/app/AppDelegateFixture.h"

#include "menu-bar/DodiRerCoverController.h"
#include "menu-bar/DodiRerManagerController.h"
#include "menu-bar/DodiRerSweep.h"
#include "platform/Clock.h"
#include "platform/NotificationCenter.h"
#include "platform/Screen.h"

#include <gtest/gtest.h>

#include <string>

namespace testsupport {
namespace {

using platform::Rect;

class AppDelegateScreenChangeTest : public AppDelegateTest {
 protected:
  // Quorvel on macOS 27 with diagnostics on, the icons hidden, the sweep down.
  DodiRerManagerController& hiddenOn27() {
    driver.setOSVersion(27);
    driver.setNotch(1, 180, 33);
    writeFile("Library/Logs/Quorvel-diag/ON", "");
    launch();
    driver.runUntilIdle();
    DodiRerManagerController& manager = *delegate->dodiRerManager;
    manager.collapsed = true;
    manager.sweep->down("test");
    return manager;
  }
  int logged(const std::string& fragment) const {
    return occurrences(readFile(home() + "/Library/Logs/Quorvel-diag/cover.log"), fragment);
  }
};

TEST_F(AppDelegateScreenChangeTest, AChangedSignatureSettlesTheManagerAndArmsBothTimersFromTheLastChange) {
  DodiRerManagerController& manager = hiddenOn27();

  const auto side = driver.addDisplay(Rect::make(1440, 0, 1280, 800), 2, "Side");
  driver.advance(0);
  EXPECT_EQ(logged("SCREENS changed  "), 1);
  EXPECT_DOUBLE_EQ(delegate->lastRealScreenChange, platform::Clock::now());
  EXPECT_DOUBLE_EQ(manager.screensSettleAt, platform::Clock::now() + 3);

  // A second change 0.2 s later: one run of each timer, timed from it.
  driver.advance(0.2);
  driver.removeDisplay(side);
  driver.advance(0);
  EXPECT_EQ(logged("SCREENS changed  "), 2);
  manager.tightFallbackRetries = 3;
  driver.advance(0.34);
  EXPECT_EQ(manager.tightFallbackRetries, 3);
  driver.advance(0.02);
  EXPECT_EQ(manager.tightFallbackRetries, 0) << "the 0.35 s re-plan starts the packed retries afresh";

  driver.advance(2.12);  // 2.48 s after the last change
  EXPECT_EQ(logged("SWEEP screens changed with the sweep down - raising it"), 0);
  driver.advance(0.04);
  EXPECT_EQ(logged("SWEEP screens changed with the sweep down - raising it"), 1);
  driver.advance(5);
  EXPECT_EQ(logged("SWEEP screens changed with the sweep down - raising it"), 1);
}

TEST_F(AppDelegateScreenChangeTest, TheSameScreensAgainChangeNothing) {
  DodiRerManagerController& manager = hiddenOn27();
  const platform::Date settle = manager.screensSettleAt;

  platform::NotificationCenter::shared().post(platform::kDidChangeScreenParametersNotification);
  driver.advance(5);

  EXPECT_EQ(logged("SCREENS changed"), 0);
  EXPECT_EQ(manager.screensSettleAt, settle);
  EXPECT_EQ(delegate->coverReplanTimer, nullptr);
  EXPECT_EQ(logged("SWEEP screens changed"), 0);
}

TEST_F(AppDelegateScreenChangeTest, ThePlacementLowersARaisedSweepWhileOurIconsMove) {
  DodiRerManagerController& manager = hiddenOn27();
  manager.sweep->isUp = true;

  delegate->applyDodiRerPlacement();

  EXPECT_EQ(logged("SWEEP down  reason own icons moving"), 1);
  EXPECT_FALSE(manager.sweep->isUp);
}

}  // namespace
}  // namespace testsupport
