/*
 * Turns clock readings, probe outcomes and stored values into the tracker's decisions, with the
 * current time passed in where a rule depends on it. After a probe, its status moves the back-off
 * and failure count, and these then decide how soon the next refresh comes and whether a pause
 * note is shown. A live reading takes two further paths: into a dictionary and back, and into a
 * snapshot that is appended to the history, merged into its last entry or dropped. Nothing is kept
 * between calls, so the caller must store each returned state and hand it in again.
 */
#include "usage/UsageTrackerLogic.h"

#include "app/PowerMonitor.h"
#include "usage/ClaudeResetMath.h"
#include "usage/CountMath.h"
#include "usage/UsageHistoryMath.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace usage {

namespace {

// Clamping comes before the cast, so a count too large for int becomes INT_MAX instead of wrapping
// to an unrelated number.
int saturatedInt(std::int64_t value) { return static_cast<int>(std::clamp<std::int64_t>(value, INT_MIN, INT_MAX)); }

std::optional<platform::Date> finite(std::optional<platform::Date> date) {
  if (!date || !std::isfinite(*date)) return std::nullopt;
  return date;
}

// A stored percent: a whole number of at least 0; anything else is none.
std::optional<int> storedPercent(const platform::ValueDictionary& stored, const char* key) {
  const auto found = stored.find(key);
  if (found == stored.end()) return std::nullopt;
  const auto* whole = found->second.as<std::int64_t>();
  // liveDictionary writes -1 for a missing percent, and this test turns it back into none.
  if (!whole || *whole < 0) return std::nullopt;
  return saturatedInt(*whole);
}

std::optional<std::string> storedText(const platform::ValueDictionary& stored, const char* key) {
  const auto found = stored.find(key);
  if (found == stored.end()) return std::nullopt;
  return found->second.stringValue();
}

std::optional<std::int64_t> widened(std::optional<int> percent) {
  if (!percent) return std::nullopt;
  return *percent;
}

bool samePercents(const UsageHistorySnapshot& a, const UsageHistorySnapshot& b) {
  return a.sessionPercent == b.sessionPercent && a.weeklyAllPercent == b.weeklyAllPercent &&
         a.weeklyOpusPercent == b.weeklyOpusPercent && a.weeklySonnetPercent == b.weeklySonnetPercent;
}

}  // namespace

// With a factor of 1 and a 120 s setting, base is 120 and fast is 60. A success 100 s ago still
// counts as recent and gives 120; one 130 s ago gives 60.
double UsageTrackerLogic::nextInterval(const IntervalInputs& in, platform::Date now) {
  const double factor = PowerModeMath::intervalFactor(in.mode);
  const double base = static_cast<double>(in.refreshSeconds) * factor;
  const double fast = kFastPollSeconds * factor;
  const bool recent = in.lastLiveSuccess && now - *in.lastLiveSuccess < base;
  // Only a wait longer than one fast poll slows the timer. At a factor of 1 the 45 s busy back-off
  // keeps the 60 s poll, while the 3600 s login back-off falls back to base.
  const bool longPause = in.liveBackoffUntil && *in.liveBackoffUntil - now > fast;
  if (!in.liveMode || in.mode == PowerMode::lowPower || recent || longPause) return base;
  if (in.consecutiveLiveFailures >= kFailuresBeforeSlowing) return base;
  // The minimum matters when the setting is below the fast poll: a 30 s setting stays at 30 s.
  return std::min(fast, base);
}

// A stored date one hour ahead becomes now + 90 s. One already past is returned unchanged, which
// backoffNote treats as no pause.
std::optional<platform::Date> UsageTrackerLogic::launchBackoff(std::optional<platform::Date> stored, platform::Date now) {
  stored = finite(stored);
  if (!stored) return std::nullopt;
  return std::min(*stored, now + kLaunchBackoffCap);
}

bool UsageTrackerLogic::backfillDue(std::optional<platform::Date> lastBackfillAt, platform::Date now) {
  return !lastBackfillAt || now - *lastBackfillAt > kBackfillInterval;
}

UsageTrackerLogic::LiveState UsageTrackerLogic::afterProbe(LiveState state, std::optional<ClaudeProbeStatus> status,
                                                           platform::Date now) {
  // No probe ran, so neither the failure count nor a waiting back-off may change.
  if (!status) return state;
  switch (*status) {
    case ClaudeProbeStatus::ok:
      return {std::nullopt, now, 0};
    case ClaudeProbeStatus::needsLogin:
    case ClaudeProbeStatus::subscriptionOnly:
      state.backoffUntil = now + kLoginBackoff;
      break;
    case ClaudeProbeStatus::rateLimited:
    case ClaudeProbeStatus::parseFailed:
      state.backoffUntil = now + kBusyBackoff;
      break;
  }
  // Reached by failures only, since ok returns above. lastSuccess is left alone, so nextInterval
  // can still measure from the last good reading.
  state.failures = CountMath::add(state.failures, 1);
  return state;
}

std::optional<std::string> UsageTrackerLogic::backoffNote(bool liveMode, std::optional<platform::Date> backoffUntil,
                                                          platform::Date now) {
  if (!liveMode || !backoffUntil || !(*backoffUntil > now)) return std::nullopt;
  // Rounded up, so a remaining 45 s shows as 1m and 61 s as 2m.
  const std::int64_t minutes = std::max<std::int64_t>(1, CountMath::fromDouble(std::ceil((*backoffUntil - now) / 60)));
  return "Live paused (server busy) - retry ~" + std::to_string(minutes) + "m";
}

std::string UsageTrackerLogic::liveStatusText(std::optional<ClaudeProbeStatus> status) {
  if (!status) return "not tried";
  return std::string(rawValue(*status));
}

std::optional<std::string> UsageTrackerLogic::probeNote(ClaudeProbeStatus status, bool captured) {
  // Checked before the status because scan passes parseFailed when no screen was captured, which
  // would otherwise get the unreadable-screen note.
  if (!captured) return "Claude CLI not found - using estimate";
  switch (status) {
    case ClaudeProbeStatus::ok: return std::nullopt;
    case ClaudeProbeStatus::needsLogin: return "Run `claude login` for exact %";
    case ClaudeProbeStatus::subscriptionOnly: return "Live usage needs a subscription plan";
    case ClaudeProbeStatus::rateLimited: return "Usage server busy - retrying";
    case ClaudeProbeStatus::parseFailed: return "Couldn\u2019t read live usage";
  }
  return std::nullopt;
}

std::optional<int> UsageTrackerLogic::estimatePercent(std::int64_t used, std::optional<std::int64_t> cap) {
  // Also keeps the division below from having a zero divisor. A used count of 150 against a cap of
  // 400 gives 37.5, shown as 38.
  if (!cap || *cap <= 0) return std::nullopt;
  const double share = std::min(static_cast<double>(used) / static_cast<double>(*cap), 1.0);
  return saturatedInt(CountMath::roundedFromDouble(share * 100));
}

// A reading without a reset time counts as still running, as nothing shows that its session ended.
bool UsageTrackerLogic::sessionStillRuns(const ClaudeView& view, platform::Date now) {
  return !view.sessionResetAt || *view.sessionResetAt > now;
}

platform::ValueDictionary UsageTrackerLogic::liveDictionary(const ClaudeView& view, platform::Date now) {
  auto percent = [](std::optional<int> value) { return platform::Value(static_cast<std::int64_t>(value.value_or(-1))); };
  platform::ValueDictionary stored{
      {"session", percent(view.headlinePercent)},
      {"weeklyAll", percent(view.weeklyAllPercent)},
      {"weeklyOpus", percent(view.weeklyOpusPercent)},
      {"weeklySonnet", percent(view.weeklySonnetPercent)},
      {"weeklyFable", percent(view.weeklyFablePercent)},
      {"plan", platform::Value(view.planLabel)},
      {"capturedAt", platform::Value(platform::DateValue{view.capturedAt.value_or(now)})},
  };
  const auto reset = finite(view.sessionResetAt);
  // Zero stands for no reset time; the loader accepts only values above zero.
  stored["resetEpoch"] = reset ? platform::Value(platform::unixTimeFromDate(*reset)) : platform::Value(std::int64_t{0});
  if (view.sessionResets) stored["resetsText"] = platform::Value(*view.sessionResets);
  if (view.weeklyResets) stored["weeklyResets"] = platform::Value(*view.weeklyResets);
  return stored;
}

// A missing or mistyped field leaves just that field empty, or the plan at its default, so a
// partly damaged dictionary still yields a view.
std::optional<ClaudeView> UsageTrackerLogic::claudeViewFromLiveDictionary(const std::optional<platform::Value>& value) {
  if (!value) return std::nullopt;
  const auto* stored = value->as<platform::ValueDictionary>();
  if (!stored) return std::nullopt;
  ClaudeView view;
  view.headlinePercent = storedPercent(*stored, "session");
  view.weeklyAllPercent = storedPercent(*stored, "weeklyAll");
  view.weeklyOpusPercent = storedPercent(*stored, "weeklyOpus");
  view.weeklySonnetPercent = storedPercent(*stored, "weeklySonnet");
  view.weeklyFablePercent = storedPercent(*stored, "weeklyFable");
  view.planLabel = storedText(*stored, "plan").value_or("Claude");
  if (const auto epoch = stored->find("resetEpoch"); epoch != stored->end()) {
    const auto seconds = epoch->second.doubleValue();
    if (seconds && std::isfinite(*seconds) && *seconds > 0) view.sessionResetAt = platform::dateFromUnixTime(*seconds);
  }
  if (const auto captured = stored->find("capturedAt"); captured != stored->end()) {
    if (const auto* date = captured->second.as<platform::DateValue>()) view.capturedAt = finite(date->seconds);
  }
  view.sessionResets = storedText(*stored, "resetsText");
  view.weeklyResets = storedText(*stored, "weeklyResets");
  view.source = ClaudeSource::live;
  return view;
}

UsageHistorySnapshot UsageTrackerLogic::historySnapshot(const ClaudeView& view, platform::Date now) {
  UsageHistorySnapshot snap;
  snap.at = view.capturedAt.value_or(now);
  snap.sessionPercent = widened(view.headlinePercent);
  snap.weeklyAllPercent = widened(view.weeklyAllPercent);
  snap.weeklyOpusPercent = widened(view.weeklyOpusPercent);
  snap.weeklySonnetPercent = widened(view.weeklySonnetPercent);
  snap.sessionResetAt = view.sessionResetAt;
  // The reset text is resolved against the capture time, not the current time, so snap.at must be
  // set first.
  if (view.weeklyResets) snap.weeklyResetAt = ClaudeResetMath::claudeWeeklyResetDate(*view.weeklyResets, snap.at);
  return snap;
}

UsageTrackerLogic::HistoryWrite UsageTrackerLogic::recordHistory(std::vector<UsageHistorySnapshot> history,
                                                                 const UsageHistorySnapshot& snap, platform::Date now) {
  if (history.empty()) {
    history.push_back(snap);
  } else {
    UsageHistorySnapshot& last = history.back();
    // Written as a negated "later than", so a NaN time is refused as well as an equal or earlier
    // one.
    if (!(snap.at > last.at)) return {std::move(history), false};
    const double gap = snap.at - last.at;
    const bool same = samePercents(snap, last);
    if (gap >= kHistoryMergeGap) {
      // Unchanged percents are skipped until the last snapshot is 1800 s old. Skipping leaves its
      // time alone, so the gap grows with each reading: the same figures after 600 s add nothing,
      // after 1800 s they add a snapshot.
      if (!same || gap >= kHistoryHeartbeat) history.push_back(snap);
    } else {
      // A moved reset time means another session, whose percent must not be written into the
      // earlier session's snapshot.
      const bool resetMoved = last.sessionResetAt && snap.sessionResetAt &&
                              std::abs(*last.sessionResetAt - *snap.sessionResetAt) > UsageHistoryMath::kSessionEpsilon;
      const bool rose = snap.sessionPercent && (!last.sessionPercent || *snap.sessionPercent > *last.sessionPercent);
      // Within 300 s the last snapshot keeps the session's highest percent: 40 then 43 stores 43,
      // and a following 41 changes nothing. Its time stays put, so frequent readings cannot
      // postpone the next append forever.
      if (!resetMoved && rose) last.sessionPercent = snap.sessionPercent;
    }
  }
  // Runs even when nothing was appended, so pruning does not wait for a changed reading.
  return {UsageHistoryMath::prune(std::move(history), now, UsageHistoryMath::kRetention, UsageHistoryMath::kMaxCount,
                                  UsageHistoryMath::kSessionEpsilon, UsageHistoryMath::kWindowHours),
          true};
}

}  // namespace usage
