/*
 * Turns stored usage snapshots and the session blocks read from logs into a bounded history, a
 * list of recent sessions and a bucketed weekly trend. One rule, `splits`, decides where a session
 * ends, both when `prune` picks what to keep and when `clusterSessions` groups snapshots. The
 * functions share no state, work on copies and take the current time as an argument, so equal
 * input gives equal output. `prune` compares neighbours in the order given and so relies on a list
 * in time order, while clustering and the trend sort for themselves.
 */
#include "usage/UsageHistoryMath.h"

#include "usage/CountMath.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace usage::UsageHistoryMath {
namespace {

using Snapshot = UsageHistorySnapshot;
using Flags = std::vector<char>;

// Neighbours p, c belong to different sessions when their reset times moved by more than
// `epsilon`, or when more than one window passed between them.
bool splits(const Snapshot& p, const Snapshot& c, double epsilon, double windowHours) {
  // A missing reset time on either side cannot split here, which leaves the gap rule to decide.
  // With a window of 5 hours, a gap of exactly 18000 seconds still belongs to the same session.
  if (p.sessionResetAt && c.sessionResetAt && std::fabs(*c.sessionResetAt - *p.sessionResetAt) > epsilon) return true;
  return c.at - p.at > windowHours * 3600;
}

// The first, last and peak snapshot of every session, in list order.
Flags protectedIndices(const std::vector<Snapshot>& list, double epsilon, double windowHours) {
  // Percents of 10, 40, 40, 20 in one session mark the first, second and last: the strict
  // comparison keeps the earliest of equal peaks. With no percent at all the peak falls on the
  // first snapshot.
  Flags marked(list.size(), 0);
  if (list.empty()) return marked;
  // Marks one session, given as the half-open range from `lo` to `hi`. It must not be empty, as
  // `hi - 1` is marked too.
  const auto close = [&](std::size_t lo, std::size_t hi) {
    std::size_t peak = lo;
    std::optional<std::int64_t> best;
    for (std::size_t i = lo; i < hi; ++i) {
      const auto percent = list[i].sessionPercent;
      if (percent && (!best || *percent > *best)) {
        best = percent;
        peak = i;
      }
    }
    marked[lo] = marked[hi - 1] = marked[peak] = 1;
  };
  std::size_t start = 0;
  for (std::size_t i = 1; i < list.size(); ++i) {
    if (!splits(list[i - 1], list[i], epsilon, windowHours)) continue;
    close(start, i);
    start = i;
  }
  // The loop closes a session only when the next one starts, so the last is still open here.
  close(start, list.size());
  return marked;
}

// Both sides of every change of the weekly percent between neighbours.
Flags weeklyStepIndices(const std::vector<Snapshot>& list) {
  // Percents of 10, 10, 12, 12 mark the two in the middle. A pair in which either value is missing
  // marks nothing.
  Flags marked(list.size(), 0);
  for (std::size_t i = 0; i + 1 < list.size(); ++i) {
    const auto& a = list[i].weeklyAllPercent;
    const auto& b = list[i + 1].weeklyAllPercent;
    if (a && b && *a != *b) marked[i] = marked[i + 1] = 1;
  }
  return marked;
}

// Picks the earliest snapshot that is neither a session mark nor a weekly step, then the earliest
// that is only a step, and index 0 when every one is a session mark. The list must not be empty,
// since the caller erases at the result.
std::size_t evictionIndex(const std::vector<Snapshot>& list, double epsilon, double windowHours) {
  const Flags kept = protectedIndices(list, epsilon, windowHours);
  const Flags steps = weeklyStepIndices(list);
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (!kept[i] && !steps[i]) return i;
  }
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (!kept[i]) return i;
  }
  return 0;
}

// Sorts a copy, keeping the given order for equal times, and compares each snapshot with the last
// one of the open session. No group is ever empty.
std::vector<std::vector<Snapshot>> clusterSessions(std::span<const Snapshot> snapshots, double epsilon,
                                                   double windowHours) {
  std::vector<Snapshot> sorted(snapshots.begin(), snapshots.end());
  std::stable_sort(sorted.begin(), sorted.end(), [](const Snapshot& a, const Snapshot& b) { return a.at < b.at; });
  std::vector<std::vector<Snapshot>> sessions;
  for (const Snapshot& snapshot : sorted) {
    if (sessions.empty() || splits(sessions.back().back(), snapshot, epsilon, windowHours)) sessions.emplace_back();
    sessions.back().push_back(snapshot);
  }
  return sessions;
}

// Later window end first; a window before none; then later last activity.
template <class T>
bool newerFirst(const T& x, const T& y) {
  // Works for any type with an optional `windowEnd` and a `lastActivity`. Equal items answer false
  // in both directions, as the sort requires.
  if (x.windowEnd.has_value() != y.windowEnd.has_value()) return x.windowEnd.has_value();
  if (x.windowEnd && *x.windowEnd != *y.windowEnd) return *x.windowEnd > *y.windowEnd;
  return x.lastActivity > y.lastActivity;
}

template <class T>
void sortNewestFirst(std::vector<T>& items) {
  std::stable_sort(items.begin(), items.end(), newerFirst<T>);
}

template <class T>
void keepFirst(std::vector<T>& items, std::int64_t limit) {
  // A negative limit empties the list and one beyond its size leaves it alone, so the largest
  // integer means no limit.
  const auto count = static_cast<std::int64_t>(items.size());
  items.resize(static_cast<std::size_t>(std::clamp<std::int64_t>(limit, 0, count)));
}

// The window end is the latest reset time seen, and the start is counted back from it: an end of
// 36000 with 5 hours gives 18000. Without any reset time both stay empty and the session is not
// current.
UsageSessionSummary summarise(const std::vector<Snapshot>& session, platform::Date now, double windowHours) {
  UsageSessionSummary summary;
  summary.lastActivity = session.empty() ? now : session.front().at;
  for (const Snapshot& snapshot : session) {
    if (snapshot.sessionResetAt && (!summary.windowEnd || *snapshot.sessionResetAt > *summary.windowEnd)) {
      summary.windowEnd = snapshot.sessionResetAt;
    }
    if (snapshot.sessionPercent && (!summary.peakPercent || *snapshot.sessionPercent > *summary.peakPercent)) {
      summary.peakPercent = snapshot.sessionPercent;
    }
    summary.lastActivity = std::max(summary.lastActivity, snapshot.at);
  }
  if (summary.windowEnd) summary.windowStart = *summary.windowEnd - windowHours * 3600;
  summary.sampleCount = static_cast<std::int64_t>(session.size());
  summary.isCurrent = summary.windowEnd && *summary.windowEnd > now;
  return summary;
}

// Two known windows match when they overlap; merely touching is not enough, so 0 to 18000 does not
// match 18000 to 36000. Without a window, the last activity must lie after one window length
// before the block and no later than its end.
bool matches(const UsageSessionSummary& summary, const SessionBlock& block, platform::Date blockEnd, double window) {
  if (summary.windowStart && summary.windowEnd) {
    return *summary.windowStart < blockEnd && block.start < *summary.windowEnd;
  }
  return summary.lastActivity > block.start - window && summary.lastActivity <= blockEnd;
}

}  // namespace

std::vector<UsageHistorySnapshot> prune(std::vector<UsageHistorySnapshot> snapshots, platform::Date now,
                                        double retention, std::int64_t maxCount, double sessionEpsilon,
                                        double windowHours) {
  const platform::Date cutoff = now - retention;
  // Negated so that a time which is not a number, and so fails every comparison, is dropped too. A
  // snapshot exactly at the cutoff stays.
  std::erase_if(snapshots, [&](const Snapshot& s) { return !(s.at >= cutoff); });
  // A negative maximum counts as 0 and empties the list.
  const auto cap = static_cast<std::size_t>(std::max<std::int64_t>(maxCount, 0));
  // Each removal can open a session boundary or a weekly step, so both index sets are built
  // again before the next one.
  while (snapshots.size() > cap) {
    const std::size_t victim = evictionIndex(snapshots, sessionEpsilon, windowHours);
    snapshots.erase(snapshots.begin() + static_cast<std::ptrdiff_t>(victim));
  }
  return snapshots;
}

std::vector<UsageSessionSummary> recentSessions(std::span<const UsageHistorySnapshot> snapshots, platform::Date now,
                                                double sessionEpsilon, double windowHours, std::int64_t limit) {
  std::vector<UsageSessionSummary> summaries;
  for (const auto& session : clusterSessions(snapshots, sessionEpsilon, windowHours)) {
    summaries.push_back(summarise(session, now, windowHours));
  }
  // Sorted before the cut, so the limit drops the oldest sessions.
  sortNewestFirst(summaries);
  keepFirst(summaries, limit);
  return summaries;
}

// 30 used of a cap of 120 gives 25, and 150 of 120 stops at 100. A missing, zero or negative cap
// gives no estimate, which also keeps the division valid.
std::optional<std::int64_t> estimatedSessionPercent(std::int64_t used, std::optional<std::int64_t> cap) {
  if (!cap || *cap <= 0) return std::nullopt;
  const double ratio = std::min(static_cast<double>(used) / static_cast<double>(*cap), 1.0);
  return CountMath::roundedFromDouble(ratio * 100);
}

// Each block becomes a row, enriched by at most one snapshot session; sessions that no block
// claimed become rows of their own. The limit applies to the joined list.
std::vector<RecentSessionRow> backfilledSessions(std::span<const SessionBlock> logBlocks,
                                                 std::span<const UsageHistorySnapshot> snapshots, platform::Date now,
                                                 std::optional<std::int64_t> sessionCap, double windowHours,
                                                 double sessionEpsilon, std::int64_t limit) {
  // Taken without a limit, since a session cut off here could no longer lend its measured peak to
  // a block.
  const auto summaries = recentSessions(snapshots, now, sessionEpsilon, windowHours,
                                        std::numeric_limits<std::int64_t>::max());
  std::vector<char> claimed(summaries.size(), 0);
  const double window = windowHours * 3600;
  std::vector<RecentSessionRow> rows;
  rows.reserve(logBlocks.size() + summaries.size());

  // Blocks choose in the order given, and a claimed session is gone for later ones. Among the
  // matches the closest last activity wins; on a tie it is the session listed first.
  for (const SessionBlock& block : logBlocks) {
    const platform::Date blockEnd = block.start + window;
    std::optional<std::size_t> best;
    double bestDistance = std::numeric_limits<double>::max();
    for (std::size_t i = 0; i < summaries.size(); ++i) {
      if (claimed[i] || !matches(summaries[i], block, blockEnd, window)) continue;
      const double distance = std::fabs(summaries[i].lastActivity - block.lastActivity);
      if (distance < bestDistance) {
        bestDistance = distance;
        best = i;
      }
    }
    RecentSessionRow row;
    row.windowStart = block.start;
    row.windowEnd = blockEnd;
    row.tokens = block.tokens;
    row.used = block.used;
    row.lastActivity = block.lastActivity;
    row.isCurrent = now < blockEnd;
    const UsageSessionSummary* summary = best ? &summaries[*best] : nullptr;
    if (summary) claimed[*best] = 1;
    // A matched session without a measured percent still counts as estimated. The flag is also set
    // when no cap is known and the percent therefore stays empty.
    row.peakIsEstimated = !summary || !summary->peakPercent;
    row.peakPercent = row.peakIsEstimated ? estimatedSessionPercent(block.used, sessionCap) : summary->peakPercent;
    row.sampleCount = summary ? summary->sampleCount : 0;
    rows.push_back(row);
  }

  for (std::size_t i = 0; i < summaries.size(); ++i) {
    if (claimed[i]) continue;
    const UsageSessionSummary& summary = summaries[i];
    RecentSessionRow row;
    row.windowStart = summary.windowStart;
    row.windowEnd = summary.windowEnd;
    row.peakPercent = summary.peakPercent;
    row.lastActivity = summary.lastActivity;
    row.isCurrent = summary.isCurrent;
    row.sampleCount = summary.sampleCount;
    rows.push_back(row);
  }

  // The sort is stable, so on equal keys rows from blocks stay ahead of rows from snapshots alone.
  sortNewestFirst(rows);
  keepFirst(rows, limit);
  return rows;
}

// Each bucket ends up with its latest reading, because the snapshots are written in time order and
// later ones overwrite. With `now` 100, a window of 70 and 7 buckets, a reading at 55 lands in
// bucket 2; one at 100 computes 7 and is clamped to 6.
std::vector<std::optional<std::int64_t>> weeklyTrend(std::span<const UsageHistorySnapshot> snapshots,
                                                     platform::Date now, double window, int buckets) {
  if (buckets <= 0) return {};
  std::vector<std::optional<std::int64_t>> trend(static_cast<std::size_t>(buckets));
  // A window that is zero, negative or not a number still gives a trend of the requested length,
  // all empty.
  if (!(window > 0)) return trend;
  const platform::Date start = now - window;
  const double width = window / buckets;
  std::vector<Snapshot> sorted(snapshots.begin(), snapshots.end());
  std::stable_sort(sorted.begin(), sorted.end(), [](const Snapshot& a, const Snapshot& b) { return a.at < b.at; });
  for (const Snapshot& snapshot : sorted) {
    const bool inRange = snapshot.at >= start && snapshot.at <= now;
    if (!snapshot.weeklyAllPercent || !inRange) continue;
    const double raw = std::floor((snapshot.at - start) / width);
    // An infinite window divides infinity by infinity, and clamping would let the resulting NaN
    // through to the index.
    if (std::isnan(raw)) continue;
    // Clamped as a double, so no out-of-range value reaches the conversion.
    const double slot = std::clamp(raw, 0.0, static_cast<double>(buckets - 1));
    trend[static_cast<std::size_t>(slot)] = snapshot.weeklyAllPercent;
  }
  return trend;
}

}  // namespace usage::UsageHistoryMath
