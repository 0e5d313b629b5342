#include "launch/ProcessEntry.h"

#include "platform/Bundle.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/SystemLog.h"
#include "tests/support/BundleFixture.h"
#include "tests/support/TestWorld.h"

#include <gmock/gmock.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using ::testing::Contains;
using ::testing::HasSubstr;

namespace {

class ProcessEntryTest : public testsupport::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    runningPath = home() + "/Downloads/Quorvel.app";
    installedPath = home() + "/Applications/Quorvel.app";
    testsupport::writeBundle(runningPath, "com.ovtek.Quorvel", "120");
    platform::Bundle::setMainForTesting(platform::Bundle::at(runningPath));
    environment = ProcessEntry::Environment{installedPath, home(), [](double) {},
                                            [this](const std::string& line) { diagnostics.push_back(line); }};
  }
  void TearDown() override {
    ProcessEntry::releaseLockForTesting();
    platform::Bundle::setMainForTesting(std::nullopt);
    WorldTest::TearDown();
  }

  std::vector<std::string> systemLines() const {
    std::vector<std::string> out;
    for (const auto& entry : platform::SystemLog::capturedForTesting()) out.push_back(entry.text);
    return out;
  }

  std::string runningPath;
  std::string installedPath;
  ProcessEntry::Environment environment;
  std::vector<std::string> diagnostics;
};

TEST_F(ProcessEntryTest, HandsOffToAnEqualInstalledBuildAndQuitsOnceItOpened) {
  testsupport::writeBundle(installedPath, "com.ovtek.Quorvel", "120");
  driver.queueOpenAnswer(sim::OpenAnswer{true, std::nullopt, 2.0});
  const double began = platform::Clock::uptime();

  EXPECT_TRUE(ProcessEntry::handOffToInstalledCopy(environment));

  EXPECT_NEAR(platform::Clock::uptime() - began, 2.0, 0.051);
  EXPECT_THAT(driver.happenings(),
              Contains("open app " + installedPath + " --restart-after-quit new-instance no-activate"));
  const std::string line = "HANDOFF from " + runningPath + " (build 120) to " + installedPath +
                           " (build 120): opened, this copy quits";
  EXPECT_EQ(diagnostics, std::vector<std::string>{line});
  EXPECT_THAT(systemLines(), Contains("Quorvel " + line));
}

TEST_F(ProcessEntryTest, KeepsRunningWhenTheOpenIsNeverAnsweredWithinFifteenSeconds) {
  testsupport::writeBundle(installedPath, "com.ovtek.Quorvel", "121");
  driver.queueOpenAnswer(sim::OpenAnswer{true, std::nullopt, std::nullopt});
  const double began = platform::Clock::uptime();

  EXPECT_FALSE(ProcessEntry::handOffToInstalledCopy(environment));

  EXPECT_NEAR(platform::Clock::uptime() - began, 15.0, 0.051);
  ASSERT_EQ(diagnostics.size(), 1u);
  EXPECT_THAT(diagnostics[0], HasSubstr("(build 121): not opened (no answer in 15 s) - this copy keeps running"));
}

TEST_F(ProcessEntryTest, KeepsRunningWhenTheOpenFails) {
  testsupport::writeBundle(installedPath, "com.ovtek.Quorvel", "121");
  driver.queueOpenAnswer(sim::OpenAnswer{false, std::string("The application is damaged."), 0.2});
  EXPECT_FALSE(ProcessEntry::handOffToInstalledCopy(environment));
  ASSERT_EQ(diagnostics.size(), 1u);
  EXPECT_THAT(diagnostics[0], HasSubstr(": not opened (The application is damaged.) - this copy keeps running"));
}

TEST_F(ProcessEntryTest, NoHandOffWhenRunningFromTheInstalledCopyThroughALink) {
  testsupport::writeBundle(installedPath, "com.ovtek.Quorvel", "120");
  const std::string link = home() + "/Quorvel-link.app";
  ASSERT_EQ(::symlink(installedPath.c_str(), link.c_str()), 0);
  platform::Bundle::setMainForTesting(platform::Bundle::at(link));

  EXPECT_FALSE(ProcessEntry::handOffToInstalledCopy(environment));
  EXPECT_TRUE(diagnostics.empty());
  EXPECT_TRUE(driver.happenings().empty());
}

TEST_F(ProcessEntryTest, NoHandOffWithoutAnInstalledCopy) {
  EXPECT_FALSE(ProcessEntry::handOffToInstalledCopy(environment));
  EXPECT_TRUE(driver.happenings().empty());
}

TEST_F(ProcessEntryTest, SecondCopyLogsActivatesTheFirstAndQuits) {
  ASSERT_TRUE(ProcessEntry::takeLockOrActivateOther(environment, false));
  const pid_t first = driver.launchApp("com.ovtek.Quorvel", "Quorvel");
  driver.desktop().clearHappenings();

  // A second lock in this process is a second open of the file, so it contends.
  EXPECT_FALSE(ProcessEntry::takeLockOrActivateOther(environment, false));

  EXPECT_EQ(driver.happenings(), std::vector<std::string>{"activate " + std::to_string(first)});
  const std::string expected = "Quorvel LAUNCH pid " + std::to_string(::getpid()) + " parent " +
                               std::to_string(::getppid()) + ": another copy holds the single-instance lock - quitting";
  EXPECT_THAT(systemLines(), Contains(expected));
}

TEST_F(ProcessEntryTest, StartRunsTheLoopWhenTheLockIsFreeAndNothingIsInstalled) {
  const auto outcome = ProcessEntry::start(environment);
  EXPECT_TRUE(outcome.runsLoop);
}

// Running without the guard is allowed, but never silently.
TEST_F(ProcessEntryTest, ALockFileThatCannotBeOpenedIsSaidAloud) {
  // A link where the lock file goes is never followed, so the open fails (for root too).
  const std::string lockPath = home() + "/com.ovtek.Quorvel.singleton.lock";
  ASSERT_EQ(::symlink((home() + "/elsewhere").c_str(), lockPath.c_str()), 0);
  EXPECT_TRUE(ProcessEntry::takeLockOrActivateOther(environment, false));
  ASSERT_EQ(diagnostics.size(), 1u);
  EXPECT_THAT(diagnostics[0], HasSubstr("no single-instance lock (" + lockPath + ": "));
  EXPECT_THAT(diagnostics[0], HasSubstr("running without the guard"));
  EXPECT_THAT(systemLines(), Contains("Quorvel " + diagnostics[0]));

  diagnostics.clear();
  environment.temporaryFolder.clear();
  EXPECT_TRUE(ProcessEntry::takeLockOrActivateOther(environment, false));
  ASSERT_EQ(diagnostics.size(), 1u);
  EXPECT_THAT(diagnostics[0], HasSubstr("no private temporary folder"));
}

TEST_F(ProcessEntryTest, StartRemovesOnlyStaleTemporaryFilesOfOurStores) {
  auto plant = [&](const std::string& relative, double ageSeconds) {
    const std::string path = writeFile(relative, "partial");
    const auto when = static_cast<time_t>(platform::unixTimeFromDate(platform::Clock::now()) - ageSeconds);
    const timespec times[2] = {{when, 0}, {when, 0}};
    EXPECT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    return path;
  };
  const std::string stalePreferences = plant("Library/Preferences/com.ovtek.Quorvel.json.tmp-Ab12Cd", 120);
  const std::string staleData = plant("Library/Application Support/Tarnfold/accounts.json.tmp-Ef34Gh", 3600);
  const std::string fresh = plant("Library/Preferences/com.ovtek.Quorvel.json.tmp-Ij56Kl", 10);
  const std::string elsewhere = plant("Documents/report.txt.tmp-Mn78Op", 3600);

  EXPECT_TRUE(ProcessEntry::start(environment).runsLoop);
  EXPECT_FALSE(platform::Files::exists(stalePreferences));
  EXPECT_FALSE(platform::Files::exists(staleData));
  EXPECT_TRUE(platform::Files::exists(fresh));
  EXPECT_TRUE(platform::Files::exists(elsewhere));
}

}  // namespace
