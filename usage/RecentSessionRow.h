#pragma once

#include "platform/Time.h"
#include "usage/TokenBreakdown.h"

#include <cstdint>
#include <optional>

namespace usage {

// One row of the recent-sessions list: a log block joined with its history session, or
// either of them alone.
struct RecentSessionRow {
  std::optional<platform::Date> windowStart;
  std::optional<platform::Date> windowEnd;
  std::optional<std::int64_t> peakPercent;
  // The peak came from units and the session cap, not from a live reading (also when that
  // gave no value).
  bool peakIsEstimated = false;
  // From the logs; zero for a row made from snapshots alone.
  TokenBreakdown tokens;
  std::int64_t used = 0;
  platform::Date lastActivity = 0;
  bool isCurrent = false;
  // History snapshots behind the row; 0 for a row made from a log block alone.
  std::int64_t sampleCount = 0;

  friend bool operator==(const RecentSessionRow&, const RecentSessionRow&) = default;
};

}  // namespace usage
