#pragma once

#include "platform/Time.h"
#include "platform/Value.h"
#include "usage/ClaudeProbeStatus.h"
#include "usage/ClaudeView.h"
#include "usage/UsageHistorySnapshot.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

enum class PowerMode;

namespace usage {

// The tracker's rules apart from its timers and files: when to read next, how a probe
// outcome moves the live-read back-off, what is shown while live reads pause, how a live
// reading is kept across launches and how it enters the history. Pure: the time is an argument.
namespace UsageTrackerLogic {

// A back-off kept from an earlier run delays live reads by at most this after launch.
inline constexpr double kLaunchBackoffCap = 90;
// The eight-day backfill runs again only after strictly more than this.
inline constexpr double kBackfillInterval = 600;
inline constexpr double kFastPollSeconds = 60;
inline constexpr std::int64_t kFailuresBeforeSlowing = 10;
inline constexpr double kLoginBackoff = 3600;
inline constexpr double kBusyBackoff = 45;
// Session windows of the scan, and what it reads.
inline constexpr double kRecentWindow = 21600;
inline constexpr double kBackfillWindow = 691200;
inline constexpr double kProbeTimeout = 20;
inline constexpr std::uint64_t kMaxBytesPerLog = 6291456;
inline constexpr double kCachePruneAge = 777600;
inline constexpr double kSessionSeconds = 18000;
// History recording.
inline constexpr double kHistoryMergeGap = 300;
inline constexpr double kHistoryHeartbeat = 1800;

struct IntervalInputs {
  std::int64_t refreshSeconds = 120;  // the setting, already clamped
  PowerMode mode{};
  bool liveMode = true;
  std::optional<platform::Date> lastLiveSuccess;
  std::optional<platform::Date> liveBackoffUntil;
  std::int64_t consecutiveLiveFailures = 0;
};
// Seconds until the next timer-driven refresh: the fast poll while live reads are wanted but
// have not succeeded lately (at most ten failures in a row, never in Low Power Mode, never
// while a long back-off waits), else the base interval scaled by the power mode.
[[nodiscard]] double nextInterval(const IntervalInputs& in, platform::Date now);

// The back-off used at launch from the stored one: the earlier of it and now + 90 s; none
// when nothing (or no finite date) is stored.
[[nodiscard]] std::optional<platform::Date> launchBackoff(std::optional<platform::Date> stored, platform::Date now);

[[nodiscard]] bool backfillDue(std::optional<platform::Date> lastBackfillAt, platform::Date now);

struct LiveState {
  std::optional<platform::Date> backoffUntil;
  std::optional<platform::Date> lastSuccess;
  std::int64_t failures = 0;
  friend bool operator==(const LiveState&, const LiveState&) = default;
};
// The live-read state after a scan whose probe ended with `status` (none: no probe ran).
[[nodiscard]] LiveState afterProbe(LiveState state, std::optional<ClaudeProbeStatus> status, platform::Date now);

// "Live paused (server busy) - retry ~<n>m" while live mode is on and a back-off waits.
[[nodiscard]] std::optional<std::string> backoffNote(bool liveMode, std::optional<platform::Date> backoffUntil,
                                                     platform::Date now);

// "not tried" without a probe, else the status's case name.
[[nodiscard]] std::string liveStatusText(std::optional<ClaudeProbeStatus> status);

// The estimate's note after a probe: `captured` is false when the tool could not be started.
[[nodiscard]] std::optional<std::string> probeNote(ClaudeProbeStatus status, bool captured);

// used ÷ cap as a whole percent (halves away from zero), at most 100; none without a cap above 0.
[[nodiscard]] std::optional<int> estimatePercent(std::int64_t used, std::optional<std::int64_t> cap);

// A reading is still worth showing while its session has not reset.
[[nodiscard]] bool sessionStillRuns(const ClaudeView& view, platform::Date now);

// The stored form of the last live reading, and the reading loaded back from it (none when
// the value is not a dictionary). Each field degrades on its own.
[[nodiscard]] platform::ValueDictionary liveDictionary(const ClaudeView& view, platform::Date now);
[[nodiscard]] std::optional<ClaudeView> claudeViewFromLiveDictionary(const std::optional<platform::Value>& stored);

// The history snapshot of one live reading.
[[nodiscard]] UsageHistorySnapshot historySnapshot(const ClaudeView& view, platform::Date now);

struct HistoryWrite {
  std::vector<UsageHistorySnapshot> snapshots;
  bool pruned = false;  // false only when the reading was not later than the last one
};
// The history after recording one live reading: appended, merged into the last snapshot or
// left as it was, then pruned; a reading not later than the last snapshot leaves it unpruned.
[[nodiscard]] HistoryWrite recordHistory(std::vector<UsageHistorySnapshot> history, const UsageHistorySnapshot& snap,
                                         platform::Date now);

}  // namespace UsageTrackerLogic
}  // namespace usage
