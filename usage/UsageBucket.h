#pragma once

namespace usage {

// How a breakdown's window is cut into bars: bars of n hours aligned to the hours of the day
// that are multiples of n, or bars of one calendar day.
struct UsageBucket {
  enum class Kind { hours, calendarDay };

  Kind kind = Kind::calendarDay;
  int hourCount = 1;  // n, for `hours`

  static constexpr UsageBucket hours(int n) { return {Kind::hours, n}; }
  static constexpr UsageBucket calendarDay() { return {Kind::calendarDay, 1}; }

  friend bool operator==(const UsageBucket&, const UsageBucket&) = default;
};

}  // namespace usage
