/*
 * Checks the usage tracker's decisions as plain functions of their inputs: how long to wait before
 * the next read, how a probe's outcome moves the back-off, which note to show, and how a reading
 * is stored, read back and kept in the history. Functions that depend on time take the current
 * time as an argument, so the cases are offsets from one fixed instant and no test waits. Several
 * tables put values on both sides of a limit, so moving a threshold or swapping < for <= fails a
 * row.
 */
#include "usage/UsageTrackerLogic.h"

#include "app/PowerMonitor.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace usage;
namespace Logic = usage::UsageTrackerLogic;

namespace {

// Dates count seconds from 2001-01-01, not from 1970: 820454400 / 86400 is 9496 days, or 26 years.
// The stored reset epoch is Unix time, so it has to go through unixTimeFromDate before it is
// compared.
constexpr platform::Date kNow = 820454400;  // 2027-01-01 00:00 UTC

// With a refresh of 120 on mains power the fast poll is 60 s and the base is 120 s; on battery
// both double, so a refresh of 300 gives 120 s or 600 s. A fast poll needs live mode, fewer than
// ten failures in a row, no recent success and no back-off that outlasts it.
TEST(UsageTrackerLogicTest, NextIntervalFollowsPowerSuccessFailuresAndBackoff) {
  struct Case {
    const char* why;
    std::int64_t refresh;
    PowerMode mode;
    bool live;
    // Seconds before kNow; empty means no live read has succeeded yet. At a refresh of 120, a
    // success 119 s ago still holds the tracker at base, and one 120 s ago no longer does.
    std::optional<double> successAgo;
    // Seconds after kNow. With a fast poll of 60 s, 50 s left ends before the next poll and
    // changes nothing, while 100 s left would make that poll useless.
    std::optional<double> backoffLeft;
    std::int64_t failures;
    double expected;
  };
  const Case cases[] = {
      {"battery, never read: fast poll doubled", 300, PowerMode::battery, true, {}, {}, 0, 120},
      {"ten failures in a row fall back to base", 300, PowerMode::battery, true, {}, {}, 10, 600},
      {"nine failures still poll fast", 300, PowerMode::battery, true, {}, {}, 9, 120},
      {"low power never polls fast", 300, PowerMode::lowPower, true, {}, {}, 0, 900},
      {"a back-off longer than the fast poll waits for base", 120, PowerMode::plugged, true, {}, 100, 0, 120},
      {"a short back-off keeps the fast poll", 120, PowerMode::plugged, true, {}, 50, 0, 60},
      {"a recent success reads at base", 120, PowerMode::plugged, true, 119, {}, 0, 120},
      {"an old success polls fast", 120, PowerMode::plugged, true, 120, {}, 0, 60},
      {"live mode off reads at base", 120, PowerMode::plugged, false, {}, {}, 0, 120},
      {"a base below the fast poll wins", 60, PowerMode::plugged, true, {}, {}, 0, 60},
  };
  for (const Case& c : cases) {
    Logic::IntervalInputs in;
    in.refreshSeconds = c.refresh;
    in.mode = c.mode;
    in.liveMode = c.live;
    if (c.successAgo) in.lastLiveSuccess = kNow - *c.successAgo;
    if (c.backoffLeft) in.liveBackoffUntil = kNow + *c.backoffLeft;
    in.consecutiveLiveFailures = c.failures;
    EXPECT_EQ(Logic::nextInterval(in, kNow), c.expected) << c.why;
  }
}

// The wait carried into a launch is cut to at most 90 s from now: 7200 s left becomes 90, and 30 s
// left stays 30.
TEST(UsageTrackerLogicTest, LaunchBackoffIsCappedAndOnlyFiniteDatesCount) {
  EXPECT_EQ(Logic::launchBackoff(kNow + 7200, kNow), kNow + 90);
  EXPECT_EQ(Logic::launchBackoff(kNow + 30, kNow), kNow + 30);
  // A back-off already over is handed back unchanged, not cleared, so callers still have to
  // compare it with the current time.
  EXPECT_EQ(Logic::launchBackoff(kNow - 30, kNow), kNow - 30);
  EXPECT_EQ(Logic::launchBackoff(std::nullopt, kNow), std::nullopt);
  EXPECT_EQ(Logic::launchBackoff(std::numeric_limits<double>::quiet_NaN(), kNow), std::nullopt);
  // Infinity is dropped like NaN and not cut to kNow + 90: a date that is not finite counts as no
  // back-off at all.
  EXPECT_EQ(Logic::launchBackoff(std::numeric_limits<double>::infinity(), kNow), std::nullopt);
}

TEST(UsageTrackerLogicTest, BackfillIsDueOnlyStrictlyAfterTenMinutes) {
  EXPECT_TRUE(Logic::backfillDue(std::nullopt, kNow));
  EXPECT_FALSE(Logic::backfillDue(kNow - 600, kNow));
  // The half second matters: an age cut down to whole seconds would be 600 again and not yet due.
  EXPECT_TRUE(Logic::backfillDue(kNow - 600.5, kNow));
}

TEST(UsageTrackerLogicTest, ProbeOutcomesMoveTheBackoffAndFailures) {
  // In order: the end of the back-off, the last success, and the failures in a row. All three
  // differ from what a success writes, so a field left untouched by mistake shows up.
  const Logic::LiveState before{kNow + 10, kNow - 500, 2};
  struct Case {
    std::optional<ClaudeProbeStatus> status;
    Logic::LiveState expected;
  };
  // No outcome leaves the state alone, and a success clears the back-off and the count. A failure
  // adds one to the count, keeps the last success and sets a new back-off counted from now: 45 s
  // gives kNow + 45, not 45 s on top of the 10 s still left. Login and plan problems wait an hour,
  // since a quick retry would not solve them.
  const Case cases[] = {
      {std::nullopt, before},
      {ClaudeProbeStatus::ok, {std::nullopt, kNow, 0}},
      {ClaudeProbeStatus::needsLogin, {kNow + 3600, kNow - 500, 3}},
      {ClaudeProbeStatus::subscriptionOnly, {kNow + 3600, kNow - 500, 3}},
      {ClaudeProbeStatus::rateLimited, {kNow + 45, kNow - 500, 3}},
      {ClaudeProbeStatus::parseFailed, {kNow + 45, kNow - 500, 3}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Logic::afterProbe(before, c.status, kNow), c.expected) << Logic::liveStatusText(c.status);
  }
  EXPECT_EQ(Logic::liveStatusText(std::nullopt), "not tried");
  EXPECT_EQ(Logic::liveStatusText(ClaudeProbeStatus::subscriptionOnly), "subscriptionOnly");
}

TEST(UsageTrackerLogicTest, BackoffNoteRoundsMinutesUp) {
  struct Case {
    bool live;
    std::optional<double> left;
    std::optional<std::string> expected;
  };
  // Minutes are rounded up, so 250 s (4.17 min) reads 5m and 1 s reads 1m, never 0m, while exactly
  // 3600 s stays 60m. With no time left, or with live mode off, there is no note.
  const Case cases[] = {
      {true, 250, "Live paused (server busy) - retry ~5m"},  // 4 min 10 s
      {true, 45, "Live paused (server busy) - retry ~1m"},
      {true, 1, "Live paused (server busy) - retry ~1m"},
      {true, 3600, "Live paused (server busy) - retry ~60m"},
      {true, 0, std::nullopt},
      {true, -5, std::nullopt},
      {true, std::nullopt, std::nullopt},
      {false, 250, std::nullopt},
  };
  for (const Case& c : cases) {
    // The test is for presence, not for a value other than zero: a left of 0 becomes the date
    // kNow, a back-off ending this instant, and not a missing one.
    const auto until = c.left ? std::optional<double>(kNow + *c.left) : std::nullopt;
    // The -1 appears only in the failure message, for a row without a back-off.
    EXPECT_EQ(Logic::backoffNote(c.live, until, kNow), c.expected) << c.left.value_or(-1);
  }
}

TEST(UsageTrackerLogicTest, ProbeNotesAndEstimatePercents) {
  // The second argument says whether the tool was found. When it is false that note wins, whatever
  // the status.
  EXPECT_EQ(Logic::probeNote(ClaudeProbeStatus::parseFailed, false), "Claude CLI not found - using estimate");
  EXPECT_EQ(Logic::probeNote(ClaudeProbeStatus::ok, true), std::nullopt);
  EXPECT_EQ(Logic::probeNote(ClaudeProbeStatus::needsLogin, true), "Run `claude login` for exact %");
  EXPECT_EQ(Logic::probeNote(ClaudeProbeStatus::subscriptionOnly, true), "Live usage needs a subscription plan");
  EXPECT_EQ(Logic::probeNote(ClaudeProbeStatus::rateLimited, true), "Usage server busy - retrying");
  EXPECT_EQ(Logic::probeNote(ClaudeProbeStatus::parseFailed, true), "Couldn\u2019t read live usage");

  struct Case {
    std::int64_t used;
    std::optional<std::int64_t> cap;
    std::optional<int> expected;
  };
  // The share is rounded to the nearest percent with halves going up: 7499 of 1500000 is 0.4999%
  // and gives 0, 7500 is 0.5% and gives 1. Anything above the cap stops at 100. A missing or zero
  // cap gives no percent, which avoids a division by zero. The largest 64-bit count guards the
  // arithmetic, because multiplying it by 100 as an integer would overflow.
  const Case cases[] = {
      {2000000, 1500000, 100}, {749999, 1500000, 50}, {7499, 1500000, 0}, {7500, 1500000, 1},
      {0, 1500000, 0},         {5, std::nullopt, std::nullopt},          {5, 0, std::nullopt},
      {std::numeric_limits<std::int64_t>::max(), 1, 100},
  };
  for (const Case& c : cases) EXPECT_EQ(Logic::estimatePercent(c.used, c.cap), c.expected) << c.used;
}

ClaudeView fullReading() {
  ClaudeView view;
  view.headlinePercent = 9;
  // The half second would vanish if the reset were stored as a whole number, so the round trip
  // below also proves the fraction is kept.
  view.sessionResetAt = kNow + 3000.5;
  view.weeklyAllPercent = 42;
  view.weeklySonnetPercent = 3;
  view.sessionResets = "Resets 5pm (Europe/Berlin)";
  view.weeklyResets = "Resets Jan 2 at 9am (UTC)";
  view.planLabel = "Claude Max";
  // Earlier than the time of writing, so a capture time replaced by the current time would be
  // noticed.
  view.capturedAt = kNow - 20;
  return view;
}

TEST(UsageTrackerLogicTest, TheLastLiveReadingSurvivesTheStoredDictionary) {
  const platform::ValueDictionary stored = Logic::liveDictionary(fullReading(), kNow);
  // The reading sets no Opus percent, and -1 is how a missing percent is stored. Reading it back
  // has to turn -1 into an empty value again, or the round trip below fails.
  EXPECT_EQ(stored.at("weeklyOpus"), platform::Value(std::int64_t{-1}));
  EXPECT_EQ(stored.at("resetEpoch"), platform::Value(platform::unixTimeFromDate(kNow + 3000.5)));
  EXPECT_EQ(Logic::claudeViewFromLiveDictionary(platform::Value(stored)), fullReading());

  // Absent texts are left out, an absent reset is 0, an absent capture time is the time of writing.
  ClaudeView bare;
  bare.planLabel = "Claude";
  const auto bareStored = Logic::liveDictionary(bare, kNow);
  EXPECT_FALSE(bareStored.contains("resetsText"));
  EXPECT_FALSE(bareStored.contains("weeklyResets"));
  EXPECT_EQ(bareStored.at("resetEpoch"), platform::Value(std::int64_t{0}));
  EXPECT_EQ(bareStored.at("capturedAt"), platform::Value(platform::DateValue{kNow}));
}

TEST(UsageTrackerLogicTest, AStoredReadingDegradesFieldByField) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Each entry is wrong in its own way: a negative percent, a number as text, a fraction, a number
  // too large for int, a plan that is not text, dates that are not numbers, and a text that is a
  // boolean. A bad field costs only itself and the rest of the view is still built.
  const platform::ValueDictionary stored{
      {"session", platform::Value(std::int64_t{-1})},
      {"weeklyAll", platform::Value("42")},
      {"weeklyOpus", platform::Value(7.5)},
      {"weeklySonnet", platform::Value(std::int64_t{1} << 40)},
      {"plan", platform::Value(std::int64_t{3})},
      {"resetEpoch", platform::Value(nan)},
      {"capturedAt", platform::Value(platform::DateValue{nan})},
      {"resetsText", platform::Value(false)},
  };
  const auto view = Logic::claudeViewFromLiveDictionary(platform::Value(stored));
  ASSERT_TRUE(view);
  EXPECT_EQ(view->headlinePercent, std::nullopt);
  EXPECT_EQ(view->weeklyAllPercent, std::nullopt);
  // 7.5 is refused, not cut to 7.
  EXPECT_EQ(view->weeklyOpusPercent, std::nullopt);
  EXPECT_EQ(view->weeklySonnetPercent, std::numeric_limits<int>::max());  // saturated, not wrapped
  EXPECT_EQ(view->planLabel, "Claude");
  EXPECT_EQ(view->sessionResetAt, std::nullopt);
  EXPECT_EQ(view->capturedAt, std::nullopt);
  EXPECT_EQ(view->sessionResets, std::nullopt);
  EXPECT_EQ(view->source, ClaudeSource::live);

  // A reset of 0 is the stored mark for none. Taken literally it would be a reset in 1970.
  EXPECT_EQ(Logic::claudeViewFromLiveDictionary(platform::ValueDictionary{{"resetEpoch", platform::Value(0.0)}})->sessionResetAt,
            std::nullopt);
  EXPECT_EQ(Logic::claudeViewFromLiveDictionary(platform::Value("not a dictionary")), std::nullopt);
  EXPECT_EQ(Logic::claudeViewFromLiveDictionary(std::nullopt), std::nullopt);
}

// The defaults keep the weekly percent and the reset equal between readings, so a table row
// differs only in what it spells out.
UsageHistorySnapshot reading(platform::Date at, std::optional<std::int64_t> session, std::int64_t weekly = 10,
                             std::optional<platform::Date> reset = kNow + 10000) {
  UsageHistorySnapshot snap;
  snap.at = at;
  snap.sessionPercent = session;
  snap.weeklyAllPercent = weekly;
  snap.sessionResetAt = reset;
  return snap;
}

TEST(UsageTrackerLogicTest, RecordingMergesAppendsOrLeavesTheHistory) {
  const platform::Date t0 = kNow;
  struct Case {
    const char* why;
    UsageHistorySnapshot last;
    UsageHistorySnapshot snap;
    std::vector<UsageHistorySnapshot> expected;
    // True whenever the snapshot is later than the last one, even if nothing was old enough to
    // drop; false when the snapshot was turned away for its time.
    bool pruned;
  };
  // A merge raises the percent but keeps the older capture time t0. Moving the time along would
  // let frequent readings postpone the next appended entry again and again.
  UsageHistorySnapshot merged = reading(t0, 42);
  const Case cases[] = {
      {"40 to 42 in 2 min raises the last session percent", reading(t0, 40), reading(t0 + 120, 42), {merged}, true},
      {"42 to 40 in 2 min changes nothing", reading(t0, 42), reading(t0 + 120, 40), {reading(t0, 42)}, true},
      {"a first session percent is taken", reading(t0, std::nullopt), reading(t0 + 60, 5), {reading(t0, 5)}, true},
      {"a moved reset keeps a rising reading out", reading(t0, 40), reading(t0 + 60, 90, 10, kNow + 30000),
       {reading(t0, 40)}, true},
      {"equal after 10 min adds nothing", reading(t0, 40), reading(t0 + 600, 40), {reading(t0, 40)}, true},
      {"equal after 31 min is a heartbeat", reading(t0, 40), reading(t0 + 1860, 40),
       {reading(t0, 40), reading(t0 + 1860, 40)}, true},
      {"a change after 5 min is appended", reading(t0, 40), reading(t0 + 300, 40, 11),
       {reading(t0, 40), reading(t0 + 300, 40, 11)}, true},
      {"a capture not later than the last leaves the list", reading(t0, 40), reading(t0, 90), {reading(t0, 40)}, false},
      {"an earlier capture leaves the list", reading(t0, 40), reading(t0 - 100, 90), {reading(t0, 40)}, false},
  };
  for (const Case& c : cases) {
    // The snapshot's own time serves as the current time, so no row depends on pruning by age.
    const auto write = Logic::recordHistory({c.last}, c.snap, c.snap.at);
    EXPECT_EQ(write.snapshots, c.expected) << c.why;
    EXPECT_EQ(write.pruned, c.pruned) << c.why;
  }
  // An empty history takes the snapshot as its first entry. In the check after it, 700000 s is
  // just past the eight-day limit of 691200 s.
  EXPECT_EQ(Logic::recordHistory({}, reading(t0, 1), t0).snapshots, std::vector{reading(t0, 1)});
  // Pruning drops what is older than eight days.
  EXPECT_EQ(Logic::recordHistory({reading(t0 - 700000, 1)}, reading(t0, 2), t0).snapshots, std::vector{reading(t0, 2)});
}

TEST(UsageTrackerLogicTest, AHistorySnapshotTakesTheReadingsFigures) {
  ClaudeView view = fullReading();
  // Unlike any other figure in the reading, so it would stand out if it landed in the wrong field.
  view.weeklyFablePercent = 77;
  const auto snap = Logic::historySnapshot(view, kNow);
  EXPECT_EQ(snap.at, kNow - 20);
  EXPECT_EQ(snap.sessionPercent, 9);
  EXPECT_EQ(snap.weeklyAllPercent, 42);
  EXPECT_EQ(snap.weeklySonnetPercent, 3);
  EXPECT_EQ(snap.sessionResetAt, kNow + 3000.5);
  // The weekly reset comes from the text "Resets Jan 2 at 9am (UTC)"; once that text is removed
  // below, the date is gone too.
  EXPECT_TRUE(snap.weeklyResetAt.has_value());
  view.capturedAt.reset();
  view.weeklyResets.reset();
  // Without a capture time the snapshot is dated with the time passed in.
  EXPECT_EQ(Logic::historySnapshot(view, kNow).at, kNow);
  EXPECT_EQ(Logic::historySnapshot(view, kNow).weeklyResetAt, std::nullopt);
}

}  // namespace
