#pragma once

#include "platform/Time.h"

#include <cstdint>
#include <optional>

namespace usage {

// One session cut from the history snapshots.
struct UsageSessionSummary {
  // `windowEnd` minus the window length; none without a window end.
  std::optional<platform::Date> windowStart;
  // The latest session reset time among the session's snapshots.
  std::optional<platform::Date> windowEnd;
  // The greatest session percent among the session's snapshots.
  std::optional<std::int64_t> peakPercent;
  platform::Date lastActivity = 0;
  std::int64_t sampleCount = 0;
  // The window ends strictly after the `now` the summary was made for.
  bool isCurrent = false;

  friend bool operator==(const UsageSessionSummary&, const UsageSessionSummary&) = default;
};

}  // namespace usage
