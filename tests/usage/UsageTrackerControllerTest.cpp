/*
 * Checks the tracker's life cycle: what it restores at launch, how a scan result changes its
 * back-off, note and history, when its timer is armed, and when waking makes it read again.
 * Results arrive in two ways: applyForTesting applies a hand-built one at once, while the driver
 * moves simulated time so that the tracker's own scans and timers run. Settings persist from one
 * make() to the next within a test. Tests use them to prepare a launch and to check what was
 * written, and must remove leftovers that would steer the next tracker.
 */
#include "usage/UsageTrackerController.h"

#include "app/AppSettings.h"
#include "app/DodiRerDiag.h"
#include "app/PowerMonitor.h"
#include "platform/Clock.h"
#include "platform/Defaults.h"
#include "platform/Paths.h"
#include "platform/Popover.h"
#include "platform/StatusButton.h"
#include "platform/StatusItem.h"
#include "tests/usage/UsageTrackerWorld.h"
#include "usage/ClaudeLiveProbe.h"
#include "usage/ScanResult.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <limits>

using namespace usage;

namespace {

class UsageTrackerControllerTest : public UsageTrackerWorldTest {
 protected:
  UsageTrackerController& make() {
    // Returns with the launch scan still in flight, since the driver has not run; tests that need
    // it finished call makeSettled() or run the driver themselves.
    tracker = std::make_unique<UsageTrackerController>();
    return *tracker;
  }
  // A launch whose first scan runs no probe: the stored back-off holds it off for 90 s.
  UsageTrackerController& makeSettled() {
    // Two hours is deliberately more than the launch clamp allows, so each call starts from the
    // same 90 s whatever the previous tracker stored.
    defaults().set("settings.usageLiveBackoffUntil", platform::Value(platform::DateValue{now() + 7200}));
    make();
    driver.runUntilIdle();
    // A scan that skips the probe still counts as a scan, so lastScan is set and can serve as the
    // baseline for later comparisons.
    EXPECT_TRUE(tracker->lastScan().has_value());
    return *tracker;
  }

  // The figures mark the origin: 7 % and tokens 5 to 8 can only come from an estimate, as
  // liveResult() uses tokens 1 to 4 and the tests give it other percentages. An absent status
  // stands for a scan in which no probe ran.
  static ScanResult estimateResult(std::optional<ClaudeProbeStatus> status, std::optional<std::string> note = std::nullopt) {
    ScanResult result;
    result.claudeStatus = status;
    result.claudeEstimate = ClaudeView{};
    result.claudeEstimate->source = ClaudeSource::estimated;
    result.claudeEstimate->headlinePercent = 7;
    result.claudeEstimate->note = std::move(note);
    result.sessionTokens = TokenBreakdown{5, 6, 7, 8};
    return result;
  }
  // resetAt may be absent, for a reading whose session end is unknown.
  static ScanResult liveResult(int session, std::optional<platform::Date> resetAt) {
    ScanResult result;
    result.claudeStatus = ClaudeProbeStatus::ok;
    result.claudeLive = ClaudeView{};
    result.claudeLive->headlinePercent = session;
    result.claudeLive->weeklyAllPercent = 10;
    result.claudeLive->sessionResetAt = resetAt;
    result.claudeLive->planLabel = "Claude Max";
    result.claudeLive->capturedAt = now();
    result.sessionTokens = TokenBreakdown{1, 2, 3, 4};
    return result;
  }

};

TEST_F(UsageTrackerControllerTest, LaunchClampsAStoredBackoffAndWritesItBack) {
  // 7200 s ahead is cut to 90, 30 s is under the limit and kept, and an infinite date counts as no
  // back-off, so the stored setting disappears as well.
  const std::pair<double, std::optional<double>> cases[] = {
      {7200, 90}, {30, 30}, {std::numeric_limits<double>::infinity(), std::nullopt}};
  for (const auto& [ahead, kept] : cases) {
    // Simulated time moves only when the driver is run, so a time taken before make() can be
    // compared exactly with what the tracker computes.
    const platform::Date start = now();
    defaults().set("settings.usageLiveBackoffUntil", platform::Value(platform::DateValue{start + ahead}));
    make();
    const auto expected = kept ? std::optional<double>(start + *kept) : std::nullopt;
    EXPECT_EQ(tracker->liveBackoffUntil(), expected) << ahead;
    EXPECT_EQ(AppSettings::shared().usageLiveBackoffUntil(), expected) << ahead;
    EXPECT_TRUE(tracker->isActive());
  }
}

TEST_F(UsageTrackerControllerTest, TheBadgeStartsAtTheWidthItLastNeededAndAtLeastSixtyPoints) {
  // 84.5 is kept unrounded, 12 is raised to the minimum of 60, and a missing, non-numeric, NaN or
  // negative value falls back to 60.
  const std::pair<std::optional<platform::Value>, double> cases[] = {
      {std::nullopt, 60}, {platform::Value(84.5), 84.5}, {platform::Value(12.0), 60},
      {platform::Value(std::numeric_limits<double>::quiet_NaN()), 60}, {platform::Value("wide"), 60},
      {platform::Value(-5.0), 60}};
  for (const auto& [stored, length] : cases) {
    if (stored) {
      defaults().set("usage.badge.reservedWidth", *stored);
    } else {
      // Removing the key covers the case of nothing stored; otherwise the previous case's value
      // would still be there.
      defaults().remove("usage.badge.reservedWidth");
    }
    EXPECT_EQ(UsageTrackerController::initialItemLength(), length) << length;
  }
}

TEST_F(UsageTrackerControllerTest, CreationSetsUpTheItemAndThePopover) {
  make();
  ASSERT_NE(tracker->statusItem(), nullptr);
  EXPECT_EQ(tracker->statusItem()->autosaveName(), "Tarnfold.usage");
  platform::StatusButton* button = tracker->statusItem()->button();
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->toolTip(), "Claude + Codex usage");
  // The button acts on the release of either mouse button, so right clicks reach the tracker too.
  EXPECT_EQ(button->sendActionMask(), platform::eventMask(platform::EventType::leftMouseUp) |
                                          platform::eventMask(platform::EventType::rightMouseUp));
  // With this behaviour the system does not close the popover on outside clicks; closing it is
  // left to the program.
  EXPECT_EQ(tracker->popover().behavior(), platform::PopoverBehavior::applicationDefined);
  EXPECT_FALSE(tracker->popover().animates());
  EXPECT_TRUE(tracker->isActive());
  // The first scan begins during construction, and the driver has not run, so it cannot have
  // finished yet.
  EXPECT_TRUE(tracker->isScanning());
}

TEST_F(UsageTrackerControllerTest, APersistedReadingIsShownOnlyWhileItsSessionRuns) {
  const platform::Date captured = now() - 300;
  // The two times are stored in different forms: the reset as Unix seconds, the capture time as a
  // date value.
  auto stored = [&](double resetEpoch) {
    return platform::Value(platform::ValueDictionary{{"session", platform::Value(std::int64_t{33})},
                                                     {"resetEpoch", platform::Value(resetEpoch)},
                                                     {"capturedAt", platform::Value(platform::DateValue{captured})}});
  };
  // The session ended 10 s ago, so the stored percentage belongs to a finished session and is not
  // restored.
  defaults().set("settings.usageLastLiveClaude", stored(platform::unixTimeFromDate(now() - 10)));
  make();
  EXPECT_EQ(tracker->snapshot(), std::nullopt);
  EXPECT_EQ(tracker->lastLiveSuccess(), std::nullopt);

  // A reset of 0 means that no end is known, and then the reading is restored.
  defaults().set("settings.usageLastLiveClaude", stored(0));
  make();
  ASSERT_TRUE(tracker->snapshot() && tracker->snapshot()->claude);
  EXPECT_EQ(tracker->snapshot()->claude->headlinePercent, 33);
  // The stored dictionary has no plan entry, so the label falls back to the plain name.
  EXPECT_EQ(tracker->snapshot()->claude->planLabel, "Claude");
  EXPECT_EQ(tracker->snapshot()->codex, std::nullopt);
  // The success time is the moment of capture, 300 s ago, not the moment of launch, so a restored
  // reading does not pass for a fresh one.
  EXPECT_EQ(tracker->lastLiveSuccess(), captured);
}

TEST_F(UsageTrackerControllerTest, ApplyingAProbeOutcomeSetsTheBackoffAndTheShownNote) {
  struct Case {
    std::optional<ClaudeProbeStatus> status;
    std::optional<double> backoff;
    std::int64_t failures;
    std::optional<std::string> note;
  };
  // The note gives the remaining time in minutes: 45 s reads as ~1m and 3600 s as ~60m. Without a
  // status no back-off starts, so the estimate's own note remains.
  const Case cases[] = {
      {ClaudeProbeStatus::rateLimited, 45, 1, "Live paused (server busy) - retry ~1m"},
      {ClaudeProbeStatus::parseFailed, 45, 1, "Live paused (server busy) - retry ~1m"},
      // The back-off note, not the probe's own advice.
      {ClaudeProbeStatus::needsLogin, 3600, 1, "Live paused (server busy) - retry ~60m"},
      {ClaudeProbeStatus::subscriptionOnly, 3600, 1, "Live paused (server busy) - retry ~60m"},
      {std::nullopt, std::nullopt, 0, "own note"},
  };
  for (const Case& c : cases) {
    // The previous case stored its back-off; left in place, make() would restore it and the case
    // expecting none would fail.
    defaults().remove("settings.usageLiveBackoffUntil");
    make();
    // Inactive, so no timer-driven scan runs between the steps below.
    tracker->setActive(false);
    const platform::Date start = now();
    // Applied without running the driver, so the launch scan is still on its way and cannot add to
    // the failure count checked below.
    tracker->applyForTesting(estimateResult(c.status, "own note"));
    const auto backoff = c.backoff ? std::optional<double>(start + *c.backoff) : std::nullopt;
    EXPECT_EQ(tracker->liveBackoffUntil(), backoff);
    EXPECT_EQ(AppSettings::shared().usageLiveBackoffUntil(), backoff);
    EXPECT_EQ(tracker->consecutiveLiveFailures(), c.failures);
    ASSERT_TRUE(tracker->snapshot() && tracker->snapshot()->claude);
    EXPECT_EQ(tracker->snapshot()->claude->note, c.note);
    // The token counts sit on the scan result, not on the estimate, and are copied into the shown
    // view.
    EXPECT_EQ(tracker->snapshot()->claude->sessionTokens, (TokenBreakdown{5, 6, 7, 8}));
    EXPECT_FALSE(tracker->isScanning());
    EXPECT_EQ(tracker->lastScan(), start);
  }

  // The note counts down with the back-off; a user refresh clears the failures, not the back-off.
  driver.runUntilIdle();  // the scan started at creation lands first
  // Taken as a baseline instead of assuming a number, because the launch scan that has just landed
  // may have counted a failure of its own.
  const std::int64_t failures = tracker->consecutiveLiveFailures();
  tracker->applyForTesting(estimateResult(ClaudeProbeStatus::needsLogin));
  const auto until = tracker->liveBackoffUntil();
  // Half of the 3600 s back-off passes, leaving 1800 s, which the note shows as ~30m.
  driver.advance(1800);
  // A result without a probe status neither raises nor clears the failure count, hence the +1 from
  // the needsLogin result alone.
  tracker->applyForTesting(estimateResult(std::nullopt));
  EXPECT_EQ(tracker->snapshot()->claude->note, "Live paused (server busy) - retry ~30m");
  EXPECT_EQ(tracker->consecutiveLiveFailures(), failures + 1);
  tracker->refresh(true);
  EXPECT_EQ(tracker->consecutiveLiveFailures(), 0);
  EXPECT_EQ(tracker->liveBackoffUntil(), until);
}

TEST_F(UsageTrackerControllerTest, ALiveReadingIsKeptRecordedAndShownUntilItsSessionResets) {
  make();
  // A failure comes first, so that the live reading has a back-off and a failure count to clear.
  tracker->applyForTesting(estimateResult(ClaudeProbeStatus::rateLimited));
  const platform::Date resetAt = now() + 3600;
  tracker->applyForTesting(liveResult(40, resetAt));
  EXPECT_EQ(tracker->liveBackoffUntil(), std::nullopt);
  EXPECT_FALSE(defaults().object("settings.usageLiveBackoffUntil").has_value());
  EXPECT_EQ(tracker->consecutiveLiveFailures(), 0);
  EXPECT_EQ(tracker->lastLiveSuccess(), now());
  EXPECT_EQ(tracker->snapshot()->claude->source, ClaudeSource::live);
  EXPECT_EQ(tracker->snapshot()->claude->sessionTokens, (TokenBreakdown{1, 2, 3, 4}));
  ASSERT_EQ(AppSettings::shared().usageHistory().size(), 1u);
  EXPECT_EQ(AppSettings::shared().usageHistory()[0].sessionPercent, 40);
  // Reads the stored reading through the tracker's static loader, independently of the instance
  // that wrote it.
  const auto persisted = UsageTrackerController::loadPersistedLive();
  ASSERT_TRUE(persisted.has_value());
  EXPECT_EQ(persisted->headlinePercent, 40);
  EXPECT_EQ(persisted->planLabel, "Claude Max");

  // Two minutes later a rising reading merges into the last snapshot.
  driver.advance(120);
  tracker->applyForTesting(liveResult(42, resetAt));
  // Still one entry: 42 replaces the 40 recorded two minutes earlier instead of being added after
  // it.
  ASSERT_EQ(AppSettings::shared().usageHistory().size(), 1u);
  EXPECT_EQ(AppSettings::shared().usageHistory()[0].sessionPercent, 42);

  // Without a live reading the last real one stays, saying why.
  tracker->applyForTesting(estimateResult(std::nullopt));
  EXPECT_EQ(tracker->snapshot()->claude->headlinePercent, 42);
  EXPECT_EQ(tracker->snapshot()->claude->note, "Showing last real value");
  // The notes have an order of precedence: the back-off note wins over the estimate's own, which
  // wins over the general text about the last real value.
  tracker->applyForTesting(estimateResult(std::nullopt, "estimate says"));
  EXPECT_EQ(tracker->snapshot()->claude->note, "estimate says");
  tracker->applyForTesting(estimateResult(ClaudeProbeStatus::rateLimited));
  EXPECT_EQ(tracker->snapshot()->claude->headlinePercent, 42);
  EXPECT_EQ(tracker->snapshot()->claude->note, "Live paused (server busy) - retry ~1m");

  // Live mode off: the estimate, without a back-off note.
  defaults().set("settings.claudeLiveMode", platform::Value(false));
  // No time has passed since the rate-limited step, so its 45 s back-off has not run out; the
  // missing note is due to live mode being off.
  tracker->applyForTesting(estimateResult(std::nullopt));
  EXPECT_EQ(tracker->snapshot()->claude->headlinePercent, 7);
  EXPECT_EQ(tracker->snapshot()->claude->note, std::nullopt);
  defaults().set("settings.claudeLiveMode", platform::Value(true));

  // Once the session has reset, the estimate is shown again.
  driver.advance(3600);
  tracker->applyForTesting(estimateResult(std::nullopt));
  EXPECT_EQ(tracker->snapshot()->claude->headlinePercent, 7);
}

TEST_F(UsageTrackerControllerTest, TheLearnedCapOnlyGrows) {
  make();
  ScanResult result = estimateResult(std::nullopt);
  result.learned = 500;
  tracker->applyForTesting(result);
  EXPECT_EQ(AppSettings::shared().usageLearnedCap(), 500);
  // A cap below the stored 500 must not overwrite it, or one lower estimate would undo what was
  // learned.
  result.learned = 300;
  tracker->applyForTesting(result);
  EXPECT_EQ(AppSettings::shared().usageLearnedCap(), 500);
}

TEST_F(UsageTrackerControllerTest, AResultAfterDeactivationIsAppliedButArmsNoTimer) {
  make();
  EXPECT_TRUE(tracker->isScanning());
  // Deactivated while the launch scan is in flight: its result must still be applied, but must not
  // re-arm the timer.
  tracker->setActive(false);
  EXPECT_FALSE(tracker->isActive());
  driver.runUntilIdle();  // the scan started at creation comes back
  EXPECT_TRUE(tracker->lastScan().has_value());
  EXPECT_FALSE(tracker->isScanning());
  EXPECT_FALSE(tracker->isActive());
  EXPECT_EQ(tracker->armedIntervalForTesting(), std::nullopt);
  ASSERT_TRUE(tracker->snapshot().has_value());

  tracker->setActive(true);
  EXPECT_TRUE(tracker->isActive());
  // Reactivating starts a scan at once instead of waiting for a timer interval to pass.
  EXPECT_TRUE(tracker->isScanning());
}

TEST_F(UsageTrackerControllerTest, TheTimerFollowsThePowerModeWhileActive) {
  defaults().set("settings.claudeLiveMode", platform::Value(false));
  makeSettled();
  EXPECT_EQ(tracker->armedIntervalForTesting(), 120);
  EXPECT_EQ(tracker->armedToleranceForTesting(), 12);  // 10 % of the interval
  driver.setPowerSourceType("Battery Power");
  driver.runUntilIdle();
  // On battery the interval doubles from 120 to 240 s, and the tolerance follows at a tenth, from
  // 12 to 24 s.
  EXPECT_EQ(tracker->armedIntervalForTesting(), 240);
  EXPECT_EQ(tracker->armedToleranceForTesting(), 24);

  // The timer's refresh starts the next scan.
  const auto before = tracker->lastScan();
  // Exactly one interval passes, so a later scan time can only come from the re-armed timer.
  driver.advance(240);
  EXPECT_GT(tracker->lastScan(), before);

  tracker->setActive(false);
  // A change of power source re-arms the timer of an active tracker; once inactive it must leave
  // the timer off.
  driver.setPowerSourceType("AC Power");
  driver.runUntilIdle();
  EXPECT_FALSE(tracker->isActive());
  EXPECT_EQ(tracker->armedIntervalForTesting(), std::nullopt);
}

TEST_F(UsageTrackerControllerTest, AWakeAfterALongSleepReadsAgainSoonWithTheBackoffCleared) {
  writeFile("Library/Logs/Quorvel-diag/ON", "");
  DodiRerDiag::resetForTesting();
  makeSettled();
  // Kept to show that the stored back-off is still in force shortly after waking and gives way
  // only when the delayed read begins.
  const auto launchBackoff = tracker->liveBackoffUntil();
  ASSERT_TRUE(launchBackoff.has_value());
  EXPECT_EQ(tracker->consecutiveLiveFailures(), 0);
  const auto settled = tracker->lastScan();

  driver.sleepAndWake();
  // The read follows the wake with a delay between 1.4 and 1.6 s: nothing has happened at the
  // first point, and the scan has run by the second.
  driver.advance(1.4);
  EXPECT_EQ(tracker->lastScan(), settled);
  EXPECT_EQ(tracker->liveBackoffUntil(), launchBackoff);
  driver.advance(0.2);
  // The probe ran (no tool: parseFailed), so the back-off had been cleared.
  EXPECT_GT(tracker->lastScan(), settled);
  EXPECT_EQ(tracker->consecutiveLiveFailures(), 1);
  EXPECT_EQ(tracker->liveBackoffUntil(), *tracker->lastScan() + 45);

  const std::string log = readFile(platform::Paths::join(home(), "Library/Logs/Quorvel-diag/cover.log"));
  EXPECT_NE(log.find("USAGE read again after wake - last live read never"), std::string::npos) << log;
  // One sleep and wake is logged twice, for the machine and for the screens, yet the failure count
  // of 1 shows that the two were merged into a single read.
  EXPECT_NE(log.find("USAGE read again after screens awake - last live read never"), std::string::npos);
  EXPECT_NE(log.find("USAGE reading now"), std::string::npos);
  EXPECT_NE(log.find("USAGE live probe now parseFailed (failures in a row 1)"), std::string::npos);
}

TEST_F(UsageTrackerControllerTest, ARecentSuccessALockedScreenOrAnInactiveTrackerReadNothing) {
  makeSettled();
  // This success is 60 s old at the wake, recent enough that the wake triggers no further read.
  tracker->applyForTesting(liveResult(20, std::nullopt));
  driver.advance(60);
  const auto afterSuccess = tracker->lastScan();
  driver.sleepAndWake();
  driver.advance(3);
  EXPECT_EQ(tracker->lastScan(), afterSuccess);

  // Locked: nothing until the unlock.
  defaults().remove("settings.usageLastLiveClaude");
  makeSettled();
  const auto beforeLock = tracker->lastScan();
  driver.setScreenLocked(true);
  driver.sleepAndWake();
  driver.advance(3);
  EXPECT_EQ(tracker->lastScan(), beforeLock);
  driver.setScreenLocked(false);
  // The unlock triggers the read with the same short delay as a wake, so 1.6 s is just enough.
  driver.advance(1.6);
  EXPECT_GT(tracker->lastScan(), beforeLock);

  makeSettled();
  // No recent success is stored and the screen ends up unlocked, so inactivity alone is what holds
  // back the read.
  tracker->setActive(false);
  const auto beforeInactive = tracker->lastScan();
  driver.setScreenLocked(true);
  driver.setScreenLocked(false);
  driver.sleepAndWake();
  driver.advance(3);
  EXPECT_EQ(tracker->lastScan(), beforeInactive);
}

}  // namespace
