/*
 * Runs the usage scan against a temporary home holding hand-made Claude and Codex logs, with a
 * fake CLI and a fake login shell in place of the real ones. Each test writes files, sets their
 * modification times, then calls the scan or one of its helpers with a fixed now. File times
 * matter as much as contents, since they decide which logs are read and how a Codex reading is
 * dated. The fake CLI's mode and the probe's overrides are process-wide, so they are set and
 * cleared around each test.
 */
#include "usage/UsageTrackerController.h"

#include "platform/Clock.h"
#include "platform/DateFormat.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "tests/support/TestWorld.h"
#include "usage/ClaudeLiveProbe.h"
#include "usage/ScanConfig.h"
#include "usage/ScanResult.h"

#include <cmath>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace usage;

namespace {

std::string fixture(const std::string& name) { return std::string(QUORVEL_TEST_FIXTURES) + "/" + name; }

// The Z is literal text and is only true because the zone passed is UTC. Fractions of a second are
// lost.
std::string stamp(platform::Date date) { return platform::DateFormat::format(date, "yyyy-MM-dd'T'HH:mm:ss'Z'", "UTC"); }

// One complete log line, with the newline that ends a JSONL record. Only input tokens are given,
// so a session's input total is the sum of these arguments.
std::string usageLine(platform::Date at, std::int64_t inputTokens) {
  return R"({"type":"assistant","timestamp":")" + stamp(at) + R"(","message":{"model":"claude-sonnet-4","usage":{"input_tokens":)" +
         std::to_string(inputTokens) + "}}}\n";
}

class UsageScanTest : public testsupport::WorldTest {
 protected:
  void SetUp() override {
    // The base is set up first and torn down last, so the probe overrides live entirely within its
    // lifetime.
    WorldTest::SetUp();
    ::setenv("FAKE_CLAUDE_RECORD", "/dev/null", 1);
    ::setenv("FAKE_SHELL_ANSWER", "", 1);
    // A binary path found by an earlier test would otherwise be reused, and the fake shell would
    // never be asked.
    ClaudeLiveProbe::forgetCachedBinaryForTesting();
    ClaudeLiveProbe::setLookupShellForTesting(fixture("fake-login-shell"));
    // Whole seconds, because log stamps and the file times set here carry no fractions. Exact
    // comparisons such as now - 42 depend on it.
    now = std::floor(platform::Clock::now());
  }
  void TearDown() override {
    ClaudeLiveProbe::setLookupShellForTesting(std::nullopt);
    ClaudeLiveProbe::forgetCachedBinaryForTesting();
    ::unsetenv("FAKE_CLAUDE_MODE");
    WorldTest::TearDown();
  }

  // A log file below ~/.claude/projects, dated `modified`.
  std::string writeLog(const std::string& name, const std::string& contents, platform::Date modified) {
    const std::string path = writeFile(".claude/projects/" + name, contents);
    // Has to follow the write, which itself sets the modification time to the present.
    setModified(path, modified);
    return path;
  }
  // Converts to Unix time first, as the file system counts from that epoch. It returns void
  // because ASSERT_EQ needs that, and a failure leaves only this helper, not the calling test.
  static void setModified(const std::string& path, platform::Date modified) {
    const double unix = platform::unixTimeFromDate(modified);
    timespec times[2];
    times[0].tv_sec = times[1].tv_sec = static_cast<time_t>(unix);
    times[0].tv_nsec = times[1].tv_nsec = 0;
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
  }

  // Claude only, with no cap, so an estimate has no percent unless the test sets capOverride.
  ScanConfig config(bool live) const {
    ScanConfig cfg;
    cfg.codexEnabled = false;
    cfg.claudeLive = live;
    cfg.claudeBinary = fixture("fake-claude");
    return cfg;
  }

  platform::Date now = 0;
};

// The probe yields either a live view or an estimate, never both in these cases. Session tokens
// come from the log, so they are 1000 whatever the probe says.
TEST_F(UsageScanTest, TheLiveProbeDecidesBetweenReadingAndEstimate) {
  writeLog("p/a.jsonl", usageLine(now - 600, 1000), now - 600);
  struct Case {
    const char* mode;
    std::string binary;
    std::optional<ClaudeProbeStatus> status;
    std::optional<std::string> note;
  };
  // The last row repeats the panel mode with a missing binary, so its result comes from the path
  // and not from the fake's answer.
  const Case cases[] = {
      {"panel", fixture("fake-claude"), ClaudeProbeStatus::ok, std::nullopt},
      {"login", fixture("fake-claude"), ClaudeProbeStatus::needsLogin, "Run `claude login` for exact %"},
      {"subscription", fixture("fake-claude"), ClaudeProbeStatus::subscriptionOnly, "Live usage needs a subscription plan"},
      {"rate-limited", fixture("fake-claude"), ClaudeProbeStatus::rateLimited, "Usage server busy - retrying"},
      {"panel", "/no/such/claude", ClaudeProbeStatus::parseFailed, "Claude CLI not found - using estimate"},
  };
  for (const Case& c : cases) {
    ::setenv("FAKE_CLAUDE_MODE", c.mode, 1);
    ScanConfig cfg = config(true);
    cfg.claudeBinary = c.binary;
    const ScanResult result = UsageTrackerController::scan(now, cfg);
    EXPECT_EQ(result.claudeStatus, c.status) << c.mode;
    ASSERT_TRUE(result.sessionTokens.has_value()) << c.mode;
    EXPECT_EQ(result.sessionTokens->input, 1000) << c.mode;
    if (c.status == ClaudeProbeStatus::ok) {
      ASSERT_TRUE(result.claudeLive.has_value());
      EXPECT_EQ(result.claudeLive->headlinePercent, 9);
      EXPECT_EQ(result.claudeLive->weeklyAllPercent, 42);
      EXPECT_EQ(result.claudeLive->source, ClaudeSource::live);
      // The reading is dated with the now passed in, not with a later look at the clock.
      EXPECT_EQ(result.claudeLive->capturedAt, now);
      EXPECT_EQ(result.claudeEstimate, std::nullopt);
      EXPECT_EQ(result.learned, std::nullopt);
    } else {
      EXPECT_EQ(result.claudeLive, std::nullopt) << c.mode;
      ASSERT_TRUE(result.claudeEstimate.has_value()) << c.mode;
      EXPECT_EQ(result.claudeEstimate->note, c.note) << c.mode;
      EXPECT_EQ(result.claudeEstimate->source, ClaudeSource::estimated);
    }
  }

  // Live mode off: no probe, no note.
  const ScanResult quiet = UsageTrackerController::scan(now, config(false));
  // An empty status means the probe was not run, which differs from a probe that ran and failed.
  EXPECT_EQ(quiet.claudeStatus, std::nullopt);
  ASSERT_TRUE(quiet.claudeEstimate.has_value());
  EXPECT_EQ(quiet.claudeEstimate->note, std::nullopt);
}

// The cap is 1500000. 2000000 used would be 133 percent and is held at 100, while 749999 is
// 49.9999 percent and rounds to 50. An empty log still gives an estimate, with 0 percent.
TEST_F(UsageScanTest, TheEstimateIsTheSessionsShareOfTheCap) {
  struct Case {
    std::int64_t used;
    std::optional<int> percent;
  };
  const Case cases[] = {{2000000, 100}, {749999, 50}, {0, 0}};
  for (const Case& c : cases) {
    const platform::Date first = now - 3000;
    // Each case overwrites the same file, so usage does not add up from one case to the next.
    writeLog("p/session.jsonl", c.used ? usageLine(first, c.used) : std::string(), now - 10);
    ScanConfig cfg = config(false);
    cfg.capOverride = 1500000;
    const ScanResult result = UsageTrackerController::scan(now, cfg);
    ASSERT_TRUE(result.claudeEstimate.has_value());
    EXPECT_EQ(result.claudeEstimate->headlinePercent, c.percent) << c.used;
    EXPECT_EQ(result.claudeEstimate->estCap, 1500000);
    EXPECT_EQ(result.claudeEstimate->estUsed, c.used);
    if (c.used) {
      // The session starts at the full hour of its first entry and lasts five hours. A first entry
      // at 7500 starts the session at 7200 and resets it at 25200.
      EXPECT_EQ(result.claudeEstimate->sessionResetAt, std::floor(first / 3600) * 3600 + 18000);
    }
  }
  // Without any cap there is no percent.
  const ScanResult uncapped = UsageTrackerController::scan(now, config(false));
  // An unknown cap gives no percent at all, whereas zero usage under a known cap gives 0.
  EXPECT_EQ(uncapped.claudeEstimate->headlinePercent, std::nullopt);
}

// Each file holds its own power of two as its token count, so the combined bits tell exactly which
// files were read.
TEST_F(UsageScanTest, TheWalkReadsOnlyRegularLogsDatedFromTheCutOff) {
  const platform::Date since = now - 21600;
  // The cut-off is inclusive. The next file is one second older and is skipped although its entry
  // is recent, so the file's time decides here, not the entry's.
  writeLog("p/at-cut-off.jsonl", usageLine(now - 100, 1), since);
  writeLog("p/second-older.jsonl", usageLine(now - 100, 2), since - 1);
  writeLog("p/CAPS.JSONL", usageLine(now - 100, 4), now);
  writeLog("p/notes.json", usageLine(now - 100, 8), now);
  writeLog("p/.hidden/x.jsonl", usageLine(now - 100, 16), now);
  writeLog(".dot.jsonl", usageLine(now - 100, 32), now);
  writeLog("deep/er/nested.jsonl", usageLine(now - 100, 64), now);
  // A FIFO would block a reader for ever; a link to a folder is not followed.
  const std::string fifo = platform::Paths::join(home(), ".claude/projects/p/x.jsonl");
  // The name ends in .jsonl, so only a check of the file type keeps the walk from opening it.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  writeFile("elsewhere/linked.jsonl", usageLine(now - 100, 128));
  ASSERT_EQ(::symlink(platform::Paths::join(home(), "elsewhere").c_str(),
                      platform::Paths::join(home(), ".claude/projects/link").c_str()),
            0);

  std::int64_t seen = 0;
  for (const UsageEntry& entry : UsageTrackerController::collectEntries(since)) seen |= entry.tokens.input;
  // Just the file at the cut-off and the nested one remain: the suffix match is case-sensitive,
  // and hidden files and folders are passed over.
  EXPECT_EQ(seen, 1 | 64);

  // No logs folder: nothing, and nothing fails.
  std::filesystem::remove_all(platform::Paths::join(home(), ".claude"));
  EXPECT_TRUE(UsageTrackerController::collectEntries(since).empty());
}

// A value of the wrong type counts as missing, so a user tier of 5 falls through to the
// organisation's. A wrong shape higher up, or JSON that is cut short, gives no tier and no error.
TEST_F(UsageScanTest, TheTierIsTheUsersElseTheOrganisationsAndOnlyAString) {
  const std::pair<std::string, std::optional<std::string>> cases[] = {
      {R"({"oauthAccount":{"userRateLimitTier":"user_tier","organizationRateLimitTier":"org_tier"}})", "user_tier"},
      {R"({"oauthAccount":{"userRateLimitTier":5,"organizationRateLimitTier":"org_tier"}})", "org_tier"},
      {R"({"oauthAccount":{"userRateLimitTier":null,"organizationRateLimitTier":["x"]}})", std::nullopt},
      {R"({"oauthAccount":"user_tier"})", std::nullopt},
      {R"(["oauthAccount"])", std::nullopt},
      {R"({"oauthAccount":{"userRateLimitTier":"cut)", std::nullopt},
  };
  for (const auto& [text, tier] : cases) {
    writeFile(".claude.json", text);
    EXPECT_EQ(UsageTrackerController::rateLimitTier(), tier) << text;
  }
  // A missing file must behave like an unreadable one.
  ASSERT_TRUE(platform::Files::remove(platform::Paths::join(home(), ".claude.json")).has_value());
  EXPECT_EQ(UsageTrackerController::rateLimitTier(), std::nullopt);
}

// Live mode and a due backfill are both switched on, to show that turning Claude off overrides
// them even with a Claude log present.
TEST_F(UsageScanTest, ClaudeOffLeavesOnlyCodexWhichDatesAReadingByItsFile) {
  writeLog("p/a.jsonl", usageLine(now - 600, 1000), now - 600);
  const std::string rollout = writeFile(
      ".codex/sessions/2027/01/01/rollout-a.jsonl",
      R"({"payload":{"type":"token_count","rate_limits":{"primary":{"used_percent":12.5,"window_minutes":300},)"
      R"("secondary":{"used_percent":30,"window_minutes":10080}}}})"
      "\n");
  // The rollout line has no timestamp of its own, so the file's time becomes the reading's date.
  setModified(rollout, now - 42);
  ScanConfig cfg = config(true);
  cfg.claudeEnabled = false;
  cfg.codexEnabled = true;
  cfg.backfillDue = true;
  const ScanResult result = UsageTrackerController::scan(now, cfg);
  EXPECT_EQ(result.claudeLive, std::nullopt);
  EXPECT_EQ(result.claudeEstimate, std::nullopt);
  EXPECT_EQ(result.claudeStatus, std::nullopt);
  EXPECT_EQ(result.sessionTokens, std::nullopt);
  EXPECT_EQ(result.backfillBlocks, std::nullopt);
  ASSERT_TRUE(result.codex.has_value());
  EXPECT_EQ(result.codex->primaryPercent, 13);  // halves away from zero
  EXPECT_EQ(result.codex->secondaryPercent, 30);
  EXPECT_EQ(result.codex->asOf, now - 42);
  EXPECT_EQ(result.codex->resetsAvailable, std::nullopt);
}

// A normal scan looks at recent logs only. The backfill also reaches the five-day-old file,
// without letting its 300 tokens into the current session.
TEST_F(UsageScanTest, TheBackfillRunsOnlyWhenDue) {
  writeLog("p/old.jsonl", usageLine(now - 5 * 86400, 300), now - 5 * 86400);
  writeLog("p/new.jsonl", usageLine(now - 600, 1000), now - 600);
  ScanConfig cfg = config(false);
  EXPECT_EQ(UsageTrackerController::scan(now, cfg).backfillBlocks, std::nullopt);
  cfg.backfillDue = true;
  const ScanResult result = UsageTrackerController::scan(now, cfg);
  ASSERT_TRUE(result.backfillBlocks.has_value());
  // The entries lie days apart, so each forms its own block.
  EXPECT_EQ(result.backfillBlocks->size(), 2u);
  ASSERT_TRUE(result.breakdownEntries.has_value());
  EXPECT_EQ(result.breakdownEntries->size(), 2u);
  // The recent window saw only the new file.
  EXPECT_EQ(result.sessionTokens->input, 1000);
}

}  // namespace
