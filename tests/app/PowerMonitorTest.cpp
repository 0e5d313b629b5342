/*
 * Drives the power monitor through a simulated desktop and checks both the mode it reports and how
 * often it announces a change. A test alters the power source or Low Power Mode, runs the queued
 * work, then compares the mode with the number of notifications counted by the fixture. The queue
 * has to run before either is read, because changes are not handled at the moment they are made.
 */
#include "app/PowerMonitor.h"

#include "platform/MainQueue.h"
#include "platform/NotificationCenter.h"
#include "platform/RunLoop.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

namespace {

class PowerMonitorTest : public testsupport::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    platform::NotificationCenter::shared().addObserver(QuorvelPowerModeChanged, [this](const platform::Notification& n) {
      ++posts;
      // The notification carries no payload, so a listener has to ask the monitor for the new
      // mode.
      EXPECT_TRUE(n.object.empty());
      EXPECT_TRUE(n.userInfo.empty());
    });
  }

  int posts = 0;
};

TEST_F(PowerMonitorTest, FactorsStretchABaseInterval) {
  EXPECT_EQ(PowerModeMath::intervalFactor(PowerMode::plugged), 1);
  EXPECT_EQ(PowerModeMath::intervalFactor(PowerMode::battery), 2);
  EXPECT_EQ(PowerModeMath::intervalFactor(PowerMode::lowPower), 3);
  // The factor multiplies the base, so 120 s becomes 120 × 3 = 360 s in Low Power Mode.
  EXPECT_EQ(PowerModeMath::scaledInterval(120, PowerMode::plugged), 120);
  EXPECT_EQ(PowerModeMath::scaledInterval(120, PowerMode::battery), 240);
  EXPECT_EQ(PowerModeMath::scaledInterval(120, PowerMode::lowPower), 360);
  // In binary 0.6 × 3 lands a hair below 1.8, so this needs the tolerant comparison.
  EXPECT_DOUBLE_EQ(PowerModeMath::scaledInterval(0.6, PowerMode::lowPower), 1.8);
}

TEST_F(PowerMonitorTest, ClassifiesAtCreationWithoutPosting) {
  struct Case {
    std::optional<std::string> type;
    bool infoAvailable;
    bool lowPower;
    PowerMode expected;
  };
  // Low Power Mode outranks the source, and without it only the exact type "Battery Power" counts
  // as battery; a UPS is treated as mains.
  const Case cases[] = {
      {"AC Power", true, false, PowerMode::plugged},
      {"Battery Power", true, false, PowerMode::battery},
      {"Battery Power", true, true, PowerMode::lowPower},
      {"AC Power", true, true, PowerMode::lowPower},
      {std::nullopt, true, false, PowerMode::plugged},      // no providing type: mains
      {"Battery Power", false, false, PowerMode::plugged},  // unreadable sources: mains
      {"UPS Power", true, false, PowerMode::plugged},
  };
  for (const Case& c : cases) {
    auto& power = driver.desktop().power();
    power.providingType = c.type;
    power.infoAvailable = c.infoAvailable;
    power.lowPowerMode = c.lowPower;
    const auto monitor = PowerMonitor::create();
    EXPECT_EQ(monitor->mode(), c.expected) << c.type.value_or("none");
    // This answer ignores Low Power Mode: the third case is on battery although its mode is
    // lowPower. An empty type compares unequal to the string, so it gives false.
    EXPECT_EQ(PowerMonitor::isOnBattery(), c.infoAvailable && c.type == "Battery Power");
  }
  // Draining the queue first matters, since a notification queued during creation would otherwise
  // go uncounted.
  driver.runUntilIdle();
  EXPECT_EQ(posts, 0);
}

TEST_F(PowerMonitorTest, PostsOnceForEachChangeOnly) {
  const auto monitor = PowerMonitor::create();
  // Without the run-loop source the battery steps below could not work, so the test stops here
  // instead of failing later for another reason.
  ASSERT_TRUE(monitor->hasRunLoopSourceForTesting());
  EXPECT_EQ(monitor->mode(), PowerMode::plugged);

  driver.setLowPowerMode(true);
  EXPECT_EQ(posts, 0);  // heard on the main queue
  driver.runUntilIdle();
  EXPECT_EQ(monitor->mode(), PowerMode::lowPower);
  EXPECT_EQ(posts, 1);

  driver.setPowerSourceType("Battery Power");  // unplugged in Low Power Mode: still lowPower
  driver.runUntilIdle();
  EXPECT_EQ(posts, 1);

  driver.setLowPowerMode(false);
  driver.runUntilIdle();
  EXPECT_EQ(monitor->mode(), PowerMode::battery);
  EXPECT_EQ(posts, 2);

  driver.setPowerSourceType("Battery Power");  // two callbacks without a change
  driver.setPowerSourceType("Battery Power");
  driver.runUntilIdle();
  EXPECT_EQ(posts, 2);

  driver.setPowerSourceType("AC Power");
  driver.runUntilIdle();
  EXPECT_EQ(monitor->mode(), PowerMode::plugged);
  EXPECT_EQ(posts, 3);
}

TEST_F(PowerMonitorTest, PowerSourceChangesArriveWhileAMenuTracks) {
  const auto monitor = PowerMonitor::create();
  driver.setPowerSourceType("Battery Power");
  // Only the event-tracking mode is run, so a source attached to the default mode alone would
  // leave the change unheard while a menu is open.
  platform::RunLoop::main().runUntilIdle(platform::RunLoopMode::eventTracking);
  EXPECT_EQ(monitor->mode(), PowerMode::battery);
  EXPECT_EQ(posts, 1);
}

TEST_F(PowerMonitorTest, WithoutARunLoopSourceOnlyLowPowerModeIsFollowed) {
  // Has to be set before the monitor is created, because that is when the source is made.
  driver.desktop().power().sourceCreationFails = true;
  const auto monitor = PowerMonitor::create();
  EXPECT_FALSE(monitor->hasRunLoopSourceForTesting());

  driver.setPowerSourceType("Battery Power");
  driver.runUntilIdle();
  EXPECT_EQ(monitor->mode(), PowerMode::plugged);
  EXPECT_EQ(posts, 0);

  driver.setLowPowerMode(true);
  driver.runUntilIdle();
  EXPECT_EQ(monitor->mode(), PowerMode::lowPower);
  // Leaving Low Power Mode classifies afresh, so the unplugging is seen now.
  driver.setLowPowerMode(false);
  driver.runUntilIdle();
  EXPECT_EQ(monitor->mode(), PowerMode::battery);
  // One post for entering Low Power Mode and one for leaving it to battery; the unplugging itself
  // caused none.
  EXPECT_EQ(posts, 2);
}

TEST_F(PowerMonitorTest, AGoneMonitorHearsNothing) {
  auto monitor = PowerMonitor::create();
  driver.setPowerSourceType("Battery Power");  // the callback is already queued
  // Destroyed before the queue runs, so the waiting callback must cope with a monitor that no
  // longer exists.
  monitor.reset();
  driver.setLowPowerMode(true);
  driver.runUntilIdle();
  EXPECT_EQ(posts, 0);
  EXPECT_TRUE(driver.desktop().power().sources.empty());
}

TEST_F(PowerMonitorTest, TheSharedMonitorFollowsTheWorldAfterARestart) {
  driver.desktop().power().providingType = "Battery Power";
  // The restart makes the shared monitor classify the battery state set just above instead of
  // keeping an earlier mode.
  PowerMonitor::restartSharedForTesting();
  PowerMonitor& shared = PowerMonitor::shared();
  EXPECT_EQ(&shared, &PowerMonitor::shared());
  EXPECT_EQ(shared.mode(), PowerMode::battery);
  driver.setPowerSourceType("AC Power");
  driver.runUntilIdle();
  EXPECT_EQ(shared.mode(), PowerMode::plugged);
  // Only the move to mains counts; starting on battery posts nothing.
  EXPECT_EQ(posts, 1);
}

}  // namespace
