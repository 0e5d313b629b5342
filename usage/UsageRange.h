#pragma once

#include "usage/UsageBucket.h"

#include <array>
#include <optional>
#include <string_view>

namespace usage {

// The selectable breakdown ranges. The raw value is what the views report back.
enum class UsageRange { day = 0, twoDays = 1, week = 2, month = 3, threeDays = 4, fiveDays = 5 };

inline constexpr std::array<UsageRange, 6> kAllUsageRanges = {UsageRange::day,   UsageRange::twoDays,
                                                              UsageRange::week,  UsageRange::month,
                                                              UsageRange::threeDays, UsageRange::fiveDays};

constexpr int rawValue(UsageRange range) { return static_cast<int>(range); }

// 0 to 5; none for any other number.
constexpr std::optional<UsageRange> usageRange(int rawValue) {
  if (rawValue < 0 || rawValue > 5) return std::nullopt;
  return static_cast<UsageRange>(rawValue);
}

constexpr std::string_view rangeLabel(UsageRange range) {
  switch (range) {
    case UsageRange::day: return "Last 24 Hours";
    case UsageRange::twoDays: return "Last 2 Days";
    case UsageRange::week: return "Last 7 Days";
    case UsageRange::month: return "Last 30 Days";
    case UsageRange::threeDays: return "Last 3 Days";
    case UsageRange::fiveDays: return "Last 5 Days";
  }
  return {};
}

// How far back from now the range reaches, in seconds.
constexpr double rangeWindow(UsageRange range) {
  switch (range) {
    case UsageRange::day: return 86400;
    case UsageRange::twoDays: return 172800;
    case UsageRange::week: return 604800;
    case UsageRange::month: return 2592000;
    case UsageRange::threeDays: return 259200;
    case UsageRange::fiveDays: return 432000;
  }
  return 0;
}

constexpr UsageBucket rangeBucket(UsageRange range) {
  switch (range) {
    case UsageRange::day: return UsageBucket::hours(1);
    case UsageRange::twoDays: return UsageBucket::hours(3);
    case UsageRange::week: return UsageBucket::calendarDay();
    case UsageRange::month: return UsageBucket::calendarDay();
    case UsageRange::threeDays: return UsageBucket::hours(6);
    case UsageRange::fiveDays: return UsageBucket::hours(12);
  }
  return UsageBucket::calendarDay();
}

}  // namespace usage
