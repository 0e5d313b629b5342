#pragma once

#include <cstdint>
#include <optional>

namespace usage {

// The weekly cap in units the calibration accepted, with the evidence it looked at.
struct WeeklyCapEstimate {
  // None when the observations were too few, too close together or disagreed.
  std::optional<double> units;
  std::int64_t observationCount = 0;
  // Days between the earliest and the latest observation midpoint.
  double spanDays = 0;

  friend bool operator==(const WeeklyCapEstimate&, const WeeklyCapEstimate&) = default;
};

}  // namespace usage
