// The packed hide on the simulated desktop, with the cover's photographs scripted.

#include "menu-bar/manager/DodiRerManagerController.h"

#include "menu-bar/cover/DodiRerCoverController.h"
#include "menu-bar/manager/HideSettings.h"
#include "menu-bar/replay/DrawnIconRoutes.h"
#include "menu-bar/sweep/SweepStart.h"
#include "platform/Defaults.h"
#include "tests/menu-bar/manager/ManagerTestWorld.h"

#include <gtest/gtest.h>

namespace {

using managertest::ManagerWorldTest;

class TightTest : public ManagerWorldTest {};

// The tight-spacing key is written before makeManager(), and both scripts are in place before
// collapse, so the hide meets them from its first step. The packed layout and its band and routes
// stay after the hide, while the in-flight flag must have dropped.
TEST_F(TightTest, AScriptedPackedHideShowsThePackedCoverWithItsRoutesAndBand) {
  defaults().set(HideSettings::kTightSpacingKey, true);
  makeManager();
  driver.launchApp("Busy", 5);
  driver.runUntilIdle();
  scriptAgreeingPhotographs();
  scriptPackedHide();

  bool hidden = false;
  // The callback writes to a local by reference, so the queue has to be drained in this scope
  // before hidden is read.
  manager->collapse(false, true, [&hidden](bool done) { hidden = done; });
  driver.runUntilIdle();

  ASSERT_TRUE(hidden);
  EXPECT_TRUE(manager->collapsed());
  ASSERT_NE(manager->cover, nullptr);
  EXPECT_TRUE(manager->sweepStart().packedLayoutShowing());
  EXPECT_TRUE(manager->drawnIcons().band().has_value());
  EXPECT_FALSE(manager->drawnIcons().routes().empty());
  EXPECT_FALSE(manager->sweepStart().tightInFlight());
}

// Same setup minus the two script calls. A refused attempt must leave neither packed flag set.
TEST_F(TightTest, WithoutAScriptThePackedHideIsRefusedAndThePlainCoverStandsIn) {
  defaults().set(HideSettings::kTightSpacingKey, true);
  makeManager();
  driver.launchApp("Busy", 5);
  driver.runUntilIdle();

  manager->collapse(false, true, {});
  driver.runUntilIdle();

  EXPECT_FALSE(manager->sweepStart().packedLayoutShowing());
  EXPECT_FALSE(manager->sweepStart().tightInFlight());
}

}  // namespace
