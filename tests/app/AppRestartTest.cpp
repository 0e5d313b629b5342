/*
 * Checks four services the app uses around its own start and restart: reopening itself, the
 * translocation alert and lookup, and the opt-out from recent apps. Each test sets the simulated
 * system's answer first, calls the service, and then reads the recorded happenings, the shown
 * alerts or the captured system log.
 */
#include "app/AppRestart.h"
#include "app/AppTranslocation.h"
#include "app/AppleDockRecents.h"
#include "platform/SystemLog.h"
#include "tests/support/TestWorld.h"

#include <gmock/gmock.h>

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::Not;

namespace {

class ShellServicesTest : public testsupport::WorldTest {
 protected:
  std::vector<std::string> systemLines() const {
    std::vector<std::string> out;
    for (const auto& entry : platform::SystemLog::capturedForTesting()) out.push_back(entry.text);
    return out;
  }
};

TEST_F(ShellServicesTest, QuitAndReopenTerminatesOnceTheNewCopyOpened) {
  // The open succeeds after 0.5 s. At 0.4 s the app must still be running, and at 0.6 s it has
  // terminated, so quitting waits for the new copy.
  driver.queueOpenAnswer(sim::OpenAnswer{true, std::nullopt, 0.5});
  AppRestart::quitAndReopen("screen recording turned on");
  driver.advance(0.4);
  EXPECT_THAT(driver.happenings(), Not(Contains("terminate")));
  driver.advance(0.2);
  EXPECT_THAT(driver.happenings(), Contains("terminate"));
  EXPECT_THAT(driver.happenings()[0], ::testing::EndsWith("--restart-after-quit new-instance no-activate"));
}

TEST_F(ShellServicesTest, QuitAndReopenKeepsRunningAndLogsOnceWhenTheOpenFails) {
  // The open fails at once. Terminating here would leave no copy running, so the app stays up and
  // logs one line with the reason it was given.
  driver.queueOpenAnswer(sim::OpenAnswer{false, std::nullopt, 0.0});
  AppRestart::quitAndReopen("text expansion could not start");
  driver.runUntilIdle();
  EXPECT_THAT(driver.happenings(), Not(Contains("terminate")));
  EXPECT_THAT(systemLines(),
              ElementsAre("Quorvel quit-and-reopen (text expansion could not start) could not open a new copy: no app"));
}

TEST_F(ShellServicesTest, TranslocationAlertAnswersQuitOnlyForTheSecondButton) {
  EXPECT_FALSE(AppTranslocationAlert::present());
  const auto& shown = driver.desktop().shownAlerts();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].messageText, "Move Quorvel to Your Applications Folder");
  EXPECT_EQ(shown[0].buttons, (std::vector<std::string>{"Continue Anyway", "Quit Quorvel"}));
  EXPECT_THAT(driver.happenings(), Contains("activate self"));

  // Answers count from zero, so 1 is "Quit Quorvel", the only answer tested here that makes
  // present() return true.
  driver.desktop().queueAlertAnswer(1);
  EXPECT_TRUE(AppTranslocationAlert::present());
}

TEST_F(ShellServicesTest, TranslocationLookupAnswersFromTheSystem) {
  const std::string translocated = "/private/var/folders/ab/AppTranslocation/1234/d/Quorvel.app";
  EXPECT_FALSE(AppTranslocation::originalURL(translocated).has_value());
  driver.desktop().translocationOriginals()[translocated] = "/Users/a/Downloads/Quorvel.app";
  EXPECT_EQ(AppTranslocation::originalURL(translocated), "/Users/a/Downloads/Quorvel.app");
}

TEST_F(ShellServicesTest, RecentsOptOutLogsOnlyWhenUnavailableOrRefused) {
  AppleDockRecents::keepOut();
  EXPECT_TRUE(systemLines().empty());
  // The pair is availability, then status: {true, -50} is a refusal that logs its code, and
  // {false, 0} logs that the opt-out is unavailable. The untouched default above logs nothing.
  driver.desktop().setRecentsOptOut({true, -50});
  AppleDockRecents::keepOut();
  driver.desktop().setRecentsOptOut({false, 0});
  AppleDockRecents::keepOut();
  EXPECT_THAT(systemLines(), ElementsAre("Quorvel: recent-apps opt-out refused (-50)",
                                         "Quorvel: recent-apps opt-out unavailable on this macOS"));
}

}  // namespace
