#pragma once

#include "platform/Time.h"

namespace usage {

// How a cap observation was derived: from a rise of the weekly percent, or from the whole
// week so far.
enum class CalibrationMode { delta, absolute };

// One estimate of the units that make 100 % of the weekly limit.
struct CapObservation {
  double capUnits = 0;
  // The square of the percent points the observation rests on.
  double weight = 0;
  CalibrationMode mode = CalibrationMode::delta;
  platform::Date midpoint = 0;

  friend bool operator==(const CapObservation&, const CapObservation&) = default;
};

}  // namespace usage
