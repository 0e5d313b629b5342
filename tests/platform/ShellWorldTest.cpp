/*
 * Drives the simulated shell through the platform calls a program would make, then checks what
 * that program could notice: which process is in front, whether an ask box or System Settings is
 * up, and what the updater and notifications left behind. The tests act through the fixture's
 * driver or a platform call and read the outcome from the shared sim::Desktop and sim::ShellWorld.
 * Since those worlds are shared state, a scripted answer such as a quit delay or a notification
 * grant has to be in place before the call it decides.
 */
#include "platform/Accessibility.h"
#include "platform/Event.h"
#include "platform/NotificationCenter.h"
#include "platform/ProcessInfo.h"
#include "platform/ScreenCapture.h"
#include "platform/SharedApplication.h"
#include "platform/SoftwareUpdater.h"
#include "platform/UserNotificationCenter.h"
#include "platform/Workspace.h"
#include "platform/sim/AXWorld.h"
#include "platform/sim/Desktop.h"
#include "platform/sim/ShellWorld.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

namespace {

using ShellWorldTest = testsupport::WorldTest;

// Gives back a copy of the first on-screen window the box's owner has, so bounds and draw stay
// usable after the box closes. Empty when no box is up.
std::optional<sim::SimWindow> askBoxWindow() {
  for (const auto& window : sim::Desktop::shared().windows()) {
    if (window.ownerName == sim::kAskBoxOwner && window.onScreen) return window;
  }
  return std::nullopt;
}

// The middle of one of the box's buttons, in the window server's space.
platform::Point askBoxButton(const sim::SimWindow& box, sim::AskBoxArt::Button button) {
  // The button's frame is worked out from the box's size alone, so it is relative to the box's
  // corner: a button centred at (200, 150) in a box at (500, 300) is clicked at (700, 450).
  const platform::Rect frame = sim::AskBoxArt::buttonFrame(button, box.bounds.size);
  return platform::Point{box.bounds.minX() + frame.midX(), box.bounds.minY() + frame.midY()};
}

std::optional<pid_t> frontmost() { return sim::Desktop::shared().frontmostPid(); }

// How many of the picture's pixels are dark: text and glyphs on the box's light ground.
int darkPixels(const platform::Image& image) {
  int dark = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const platform::Pixel pixel = image.pixel(x, y);
      // The alpha limit keeps out clear pixels, whose colour bytes can be zero and would otherwise
      // count as black.
      if (pixel.a > 200 && pixel.r < 80 && pixel.g < 80 && pixel.b < 80) ++dark;
    }
  }
  return dark;
}

TEST_F(ShellWorldTest, TheAskBoxSaysWhatItAsksAndEachOfItsButtonsClosesIt) {
  const pid_t own = platform::ProcessInfo::processIdentifier();
  struct Case {
    sim::AskBoxArt::Button button;
    bool opensSettings;
  };
  for (const Case& c : {Case{sim::AskBoxArt::Button::deny, false}, Case{sim::AskBoxArt::Button::openSettings, true}}) {
    // The program has to be in front before the box appears, because the deny case expects
    // activation to come back to it.
    driver.activateApp(own);
    // The call answers false at once and leaves the box up; the answer does not wait for a button.
    EXPECT_FALSE(platform::Accessibility::isProcessTrustedWithPrompt());
    const auto box = askBoxWindow();
    ASSERT_TRUE(box);
    ASSERT_TRUE(box->draw);
    const auto picture = box->draw(2);
    ASSERT_TRUE(picture);
    EXPECT_GT(darkPixels(*picture), 500) << "the box shows its title and message";
    const auto text = sim::AskBoxArt::text(true, "Quorvel");
    EXPECT_NE(text.title.find("\u201CQuorvel\u201D"), std::string::npos);

    int becameActive = 0;
    // Added only now, so the activation at the top of the loop is not counted. The block refers to
    // this pass's becameActive and must be removed before the pass ends.
    const auto observer = platform::NotificationCenter::shared().addObserver(
        platform::SharedApplication::kDidBecomeActiveNotification, [&](const platform::Notification&) { ++becameActive; });
    driver.postClick(askBoxButton(*box, c.button));
    platform::NotificationCenter::shared().removeObserver(observer);
    EXPECT_FALSE(sim::askBoxUp());
    // Neither button grants trust; opening System Settings only leads to where it can be granted.
    EXPECT_FALSE(platform::Accessibility::isProcessTrusted());
    if (c.opensSettings) {
      // Two empty optionals compare equal, so the pid is checked to exist before it is compared
      // with the frontmost one.
      ASSERT_TRUE(sim::systemSettingsPid());
      EXPECT_EQ(frontmost(), sim::systemSettingsPid());
      EXPECT_EQ(becameActive, 0) << "System Settings comes forward without our program becoming active first";
      driver.quitApp(*sim::systemSettingsPid());
    } else {
      // The click brought the box's process forward; closing it gives activation back.
      EXPECT_EQ(frontmost(), own);
      EXPECT_EQ(becameActive, 1);
      EXPECT_FALSE(sim::systemSettingsPid());
    }
  }
}

TEST_F(ShellWorldTest, TheScreenRecordingAskTakesReturnForItsDefaultButton) {
  driver.activateApp(platform::ProcessInfo::processIdentifier());
  EXPECT_FALSE(platform::ScreenCapture::requestAccess());
  ASSERT_TRUE(sim::askBoxUp());
  // The box's own process is in front, which is what lets the key press below reach it.
  EXPECT_EQ(frontmost(), sim::AXWorld::kAskBoxPid);
  driver.pressKey(platform::KeyCode::returnKey);
  EXPECT_FALSE(sim::askBoxUp());
  ASSERT_TRUE(sim::systemSettingsPid());
  EXPECT_EQ(frontmost(), sim::systemSettingsPid());
  EXPECT_FALSE(platform::ScreenCapture::preflightAccess());
}

TEST_F(ShellWorldTest, EscapeDeniesTheBoxInFrontAndAGrantClosesItByItself) {
  // A second application is in front beforehand, so activation has to return to whoever had it and
  // not simply to the test program.
  const pid_t other = driver.launchApp("com.example.editor", "Editor");
  driver.activateApp(other);
  const std::uint32_t number = sim::showAskBox();
  // The box comes up in front; a click on its ground, away from its buttons, leaves it so.
  const auto box = askBoxWindow();
  ASSERT_TRUE(box);
  EXPECT_EQ(box->number, number);
  driver.postClick(platform::Point{box->bounds.minX() + 10, box->bounds.minY() + 10});
  EXPECT_TRUE(sim::askBoxUp());
  EXPECT_EQ(frontmost(), sim::AXWorld::kAskBoxPid);
  driver.pressKey(platform::KeyCode::escape);
  EXPECT_FALSE(sim::askBoxUp());
  EXPECT_EQ(frontmost(), other);

  // An earlier denial does not silence the ask: a new untrusted call puts the box up again.
  EXPECT_FALSE(platform::Accessibility::isProcessTrustedWithPrompt());
  ASSERT_TRUE(sim::askBoxUp());
  driver.setAccessibilityTrusted(true);
  EXPECT_FALSE(sim::askBoxUp());
}

TEST_F(ShellWorldTest, SystemSettingsQuitsLateOrRefuses) {
  const pid_t settings = sim::launchSystemSettings();
  auto& answers = sim::ShellWorld::shared().quitAnswers;
  // An answer without a delay is a refusal. The request still counts as sent, so terminate returns
  // true, yet the same pid is running 60 seconds later.
  answers[sim::kSystemSettingsBundleIdentifier] = sim::QuitAnswer{std::nullopt};
  EXPECT_TRUE(platform::Workspace::terminate(settings));
  driver.advance(60);
  EXPECT_EQ(sim::systemSettingsPid(), settings);

  // The new answer applies to the next request: after 1.9 seconds System Settings still runs, and
  // at 2.1 it has passed its 2.0 second delay and is gone.
  answers[sim::kSystemSettingsBundleIdentifier] = sim::QuitAnswer{2.0};
  EXPECT_TRUE(platform::Workspace::terminate(settings));
  driver.advance(1.9);
  EXPECT_TRUE(sim::systemSettingsPid().has_value());
  driver.advance(0.2);
  EXPECT_FALSE(sim::systemSettingsPid().has_value());
  // The pid no longer belongs to a running process, so the request itself fails.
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
  // A requested check goes through although automatic checks are off. The count of exactly one
  // also shows that neither starting nor flipping the switch made a check.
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
  // Nothing is granted yet, so this add must end in an error, even though the queue is not run
  // before the grant below.
  add();
  sim::ShellWorld::shared().notificationAnswers.push_back(sim::NotificationAnswer{true});
  platform::UserNotificationCenter::requestAuthorization(platform::NotificationAuthorizationOption::alert,
                                                         [](bool granted, auto) { EXPECT_TRUE(granted); });
  driver.runUntilIdle();
  add();
  driver.runUntilIdle();
  // Both requests carry the same identifier, so the delivered list cannot tell them apart; the
  // order here shows that the first was refused and the second accepted.
  EXPECT_EQ(refused, (std::vector<bool>{true, false}));
  ASSERT_EQ(sim::ShellWorld::shared().deliveredNotifications.size(), 1u);
  EXPECT_EQ(sim::ShellWorld::shared().deliveredNotifications[0].identifier, "mail-1");
}

}  // namespace
