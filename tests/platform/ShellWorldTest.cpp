#include "platform/SoftwareUpdater.h"
#include "platform/UserNotificationCenter.h"
#include "platform/Workspace.h"
#include "platform/sim/ShellWorld.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

namespace {

using ShellWorldTest = testsupport::WorldTest;

TEST_F(ShellWorldTest, SystemSettingsQuitsLateOrRefuses) {
  const pid_t settings = sim::launchSystemSettings();
  auto& answers = sim::ShellWorld::shared().quitAnswers;
  answers[sim::kSystemSettingsBundleIdentifier] = sim::QuitAnswer{std::nullopt};
  EXPECT_TRUE(platform::Workspace::terminate(settings));
  driver.advance(60);
  EXPECT_EQ(sim::systemSettingsPid(), settings);

  answers[sim::kSystemSettingsBundleIdentifier] = sim::QuitAnswer{2.0};
  EXPECT_TRUE(platform::Workspace::terminate(settings));
  driver.advance(1.9);
  EXPECT_TRUE(sim::systemSettingsPid().has_value());
  driver.advance(0.2);
  EXPECT_FALSE(sim::systemSettingsPid().has_value());
  EXPECT_FALSE(platform::Workspace::terminate(settings));
}

TEST_F(ShellWorldTest, OpeningAPrivacyPageBringsSystemSettingsForward) {
  EXPECT_TRUE(platform::Workspace::open("x-apple.systempreferences:com.apple.preference.security?Privacy_ScreenCapture"));
  ASSERT_TRUE(sim::systemSettingsPid().has_value());
  EXPECT_EQ(platform::Workspace::frontmostApplication()->processIdentifier, *sim::systemSettingsPid());
}

TEST_F(ShellWorldTest, UpdaterStartsAndKeepsItsSwitchAndChecksOnRequest) {
  platform::SoftwareUpdater updater(true);
  EXPECT_TRUE(updater.isStarted());
  EXPECT_TRUE(sim::ShellWorld::shared().updaterStarted);
  EXPECT_TRUE(updater.automaticallyChecksForUpdates());
  updater.setAutomaticallyChecksForUpdates(false);
  EXPECT_FALSE(updater.automaticallyChecksForUpdates());
  updater.checkForUpdates();
  EXPECT_EQ(sim::ShellWorld::shared().updateChecks, 1);
}

TEST_F(ShellWorldTest, NotificationsAreDeliveredOnlyOnceAllowed) {
  std::vector<bool> refused;
  auto add = [&] {
    platform::UserNotificationCenter::add(platform::NotificationRequest{"mail-1", "New mail", "", "Hello"},
                                          [&](std::optional<platform::NotificationError> error) {
                                            refused.push_back(error.has_value());
                                          });
  };
  add();
  sim::ShellWorld::shared().notificationAnswers.push_back(sim::NotificationAnswer{true});
  platform::UserNotificationCenter::requestAuthorization(platform::NotificationAuthorizationOption::alert,
                                                         [](bool granted, auto) { EXPECT_TRUE(granted); });
  driver.runUntilIdle();
  add();
  driver.runUntilIdle();
  EXPECT_EQ(refused, (std::vector<bool>{true, false}));
  ASSERT_EQ(sim::ShellWorld::shared().deliveredNotifications.size(), 1u);
  EXPECT_EQ(sim::ShellWorld::shared().deliveredNotifications[0].identifier, "mail-1");
}

}  // namespace
