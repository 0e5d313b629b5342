#pragma once

#include <cstdint>

namespace usage {

// The constants of the weekly cap calibration. A default-made value holds the ones the
// tracker uses.
struct WeeklyCalibrationConfig {
  // Lowest weekly percent an absolute observation may rest on.
  std::int64_t minAbsolutePercent = 10;
  // Smallest rise of the weekly percent, in points, that makes a delta observation.
  std::int64_t minDeltaPercent = 5;
  // A fall by this many points or more means the week was reset.
  std::int64_t resetDropPercent = 3;
  // Seconds two readings' weekly reset times may differ within one week.
  double resetTolerance = 43200;
  // Seconds between consecutive readings of one week.
  double maxRunGap = 648000;
  std::int64_t minObservations = 3;
  double minSpanDays = 2.0;
  // An observation agrees when it lies within the median divided and multiplied by this.
  double agreementFactor = 3.0;
  double minAgreementShare = 0.6;
  // A reading less than this many seconds after the previous kept one replaces it.
  double dedupeInterval = 60;

  static constexpr WeeklyCalibrationConfig defaults() { return {}; }
};

}  // namespace usage
