/*
 * Checks two simulated machine settings, the display accessibility options and the battery,
 * through the platform calls a program would use to read them. The tests change a value on the
 * driver, let the main queue run idle, then compare the value read back and the number of
 * announcements counted by a callback. Changes are announced later on the main queue, so a count
 * read before runUntilIdle still shows the old figure.
 */
#include "platform/NotificationCenter.h"
#include "platform/PowerSource.h"
#include "platform/Workspace.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

namespace {

using DisplayOptionsAndBatteryTest = testsupport::WorldTest;
namespace Workspace = platform::Workspace;
namespace PowerSource = platform::PowerSource;

TEST_F(DisplayOptionsAndBatteryTest, DisplayOptionsStartOffAndAnnounceOnlyRealChanges) {
  int heard = 0;
  platform::NotificationCenter::shared().addObserver(Workspace::kAccessibilityDisplayOptionsDidChangeNotification,
                                                     [&](const platform::Notification&) { ++heard; });
  EXPECT_FALSE(Workspace::accessibilityDisplayShouldReduceTransparency());
  EXPECT_FALSE(Workspace::accessibilityDisplayShouldIncreaseContrast());

  // Both options are already off, so these calls change nothing and must announce nothing, even
  // once the queue has drained.
  driver.setReduceTransparency(false);
  driver.setIncreaseContrast(false);
  driver.runUntilIdle();
  EXPECT_EQ(heard, 0);

  driver.setReduceTransparency(true);
  EXPECT_EQ(heard, 0) << "announced on the main queue, not inside the change";
  driver.runUntilIdle();
  EXPECT_EQ(heard, 1);
  EXPECT_TRUE(Workspace::accessibilityDisplayShouldReduceTransparency());
  EXPECT_FALSE(Workspace::accessibilityDisplayShouldIncreaseContrast());

  // Transparency is already reduced, so just the contrast change counts and heard goes from 1 to
  // 2.
  driver.setReduceTransparency(true);
  driver.setIncreaseContrast(true);
  driver.runUntilIdle();
  EXPECT_EQ(heard, 2);
  EXPECT_TRUE(Workspace::accessibilityDisplayShouldIncreaseContrast());

  // Both options really change here. They are announced one by one and not merged, although a
  // single runUntilIdle covers them: 2 + 2 = 4.
  driver.setReduceTransparency(false);
  driver.setIncreaseContrast(false);
  driver.runUntilIdle();
  EXPECT_EQ(heard, 4);
  EXPECT_FALSE(Workspace::accessibilityDisplayShouldReduceTransparency());
  EXPECT_FALSE(Workspace::accessibilityDisplayShouldIncreaseContrast());
}

// The list is empty both when there is no power information and when the information describes no
// sources; the tests can't tell these apart through it.
std::vector<platform::ValueDictionary> descriptions() {
  const auto info = PowerSource::copyPowerSourcesInfo();
  if (!info) return {};
  return PowerSource::powerSourceDescriptions(*info);
}

TEST_F(DisplayOptionsAndBatteryTest, BatteryIsAbsentUntilSetAndGoneWhenRemoved) {
  int sourceCalls = 0;
  const auto source = PowerSource::createNotificationRunLoopSource([&] { ++sourceCalls; });
  ASSERT_NE(source, nullptr);
  source->addToMainRunLoopCommonModes();
  EXPECT_TRUE(descriptions().empty());

  driver.setBatteryPercent(57);
  driver.runUntilIdle();
  EXPECT_EQ(sourceCalls, 1);
  const std::vector<platform::ValueDictionary> expected{{{PowerSource::kTypeKey, "InternalBattery"},
                                                         {PowerSource::kCurrentCapacityKey, 57},
                                                         {PowerSource::kMaxCapacityKey, 100}}};
  EXPECT_EQ(descriptions(), expected);
  EXPECT_EQ(descriptions()[0].at("Current Capacity").integerValue(), 57);
  // The battery leaves the providing source as it was.
  EXPECT_EQ(PowerSource::providingPowerSourceType(*PowerSource::copyPowerSourcesInfo()), "AC Power");

  // Same charge as before, so the run loop source isn't signalled again.
  driver.setBatteryPercent(57);
  driver.runUntilIdle();
  EXPECT_EQ(sourceCalls, 1);

  driver.setBatteryPercent(std::nullopt);
  driver.runUntilIdle();
  EXPECT_EQ(sourceCalls, 2);
  EXPECT_TRUE(descriptions().empty());
}

}  // namespace
