#pragma once

#include "platform/Time.h"
#include "usage/TokenBreakdown.h"

#include <cstdint>
#include <string>
#include <vector>

namespace usage {

// One model label's tokens within a breakdown.
struct UsageModelTotal {
  std::string label;
  TokenBreakdown tokens;

  friend bool operator==(const UsageModelTotal&, const UsageModelTotal&) = default;
};

// One bar of the breakdown's timeline: a bucket, not necessarily a day.
struct UsageDayTotal {
  platform::Date dayStart = 0;
  TokenBreakdown tokens;

  friend bool operator==(const UsageDayTotal&, const UsageDayTotal&) = default;
};

// The tokens of the log entries in one range.
struct UsageBreakdown {
  platform::Date rangeStart = 0;
  platform::Date rangeEnd = 0;
  TokenBreakdown total;
  // Largest total first, equal totals by label.
  std::vector<UsageModelTotal> byModel;
  // Every bucket of the range in time order, empty ones included; at most 400.
  std::vector<UsageDayTotal> byDay;
  std::int64_t messageCount = 0;

  friend bool operator==(const UsageBreakdown&, const UsageBreakdown&) = default;
};

}  // namespace usage
