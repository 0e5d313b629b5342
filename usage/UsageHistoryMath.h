#pragma once

#include "platform/Time.h"
#include "usage/RecentSessionRow.h"
#include "usage/SessionBlock.h"
#include "usage/UsageHistorySnapshot.h"
#include "usage/UsageSessionSummary.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace usage {

// The history of live readings: pruning what is kept, cutting it into sessions, joining
// those with the log blocks, and the weekly trend. Pure; never reorders its input list.
namespace UsageHistoryMath {

// What the tracker keeps: eight days, at most 2000 snapshots, sessions split where reset
// times move by more than half an hour, five-hour windows.
inline constexpr double kRetention = 691200;
inline constexpr std::int64_t kMaxCount = 2000;
inline constexpr double kSessionEpsilon = 1800;
inline constexpr double kWindowHours = 5;

// Drops snapshots older than `now - retention`, then evicts one at a time until at most
// `maxCount` remain: ordinary samples first, then those beside a weekly step, the first,
// last and peak sample of each session last; oldest first within each kind.
[[nodiscard]] std::vector<UsageHistorySnapshot> prune(std::vector<UsageHistorySnapshot> snapshots, platform::Date now,
                                                      double retention, std::int64_t maxCount, double sessionEpsilon,
                                                      double windowHours);

// Sessions of the snapshots, newest first; at most `limit` (none for 0 or less).
[[nodiscard]] std::vector<UsageSessionSummary> recentSessions(std::span<const UsageHistorySnapshot> snapshots,
                                                              platform::Date now, double sessionEpsilon,
                                                              double windowHours, std::int64_t limit);

// `used` as a whole percent of `cap`, at most 100; none without a cap above 0.
[[nodiscard]] std::optional<std::int64_t> estimatedSessionPercent(std::int64_t used, std::optional<std::int64_t> cap);

// Log blocks joined with the history sessions they overlap (each session claimed by the
// first block that matches it), plus the unclaimed sessions; newest first, at most `limit`.
[[nodiscard]] std::vector<RecentSessionRow> backfilledSessions(std::span<const SessionBlock> logBlocks,
                                                               std::span<const UsageHistorySnapshot> snapshots,
                                                               platform::Date now, std::optional<std::int64_t> sessionCap,
                                                               double windowHours, double sessionEpsilon,
                                                               std::int64_t limit);

// The weekly percent over `window` seconds before `now` in `buckets` equal buckets, oldest
// first; each bucket holds its latest snapshot's percent, or none.
[[nodiscard]] std::vector<std::optional<std::int64_t>> weeklyTrend(std::span<const UsageHistorySnapshot> snapshots,
                                                                   platform::Date now, double window, int buckets);

}  // namespace UsageHistoryMath
}  // namespace usage
