#pragma once

#include "app/RawValue.h"

#include <variant>

namespace usage {

// The colour band of a threshold-coloured badge segment.
enum class ThresholdBand { none, yellow, orange, red };

// The resolved colouring of one badge segment.
struct BadgeColorSpec {
  struct Threshold {
    ThresholdBand band = ThresholdBand::none;
    friend bool operator==(const Threshold&, const Threshold&) = default;
  };
  // sRGB components in 0...1.
  struct Custom {
    double r = 0;
    double g = 0;
    double b = 0;
    friend bool operator==(const Custom&, const Custom&) = default;
  };
  struct Monochrome {
    friend bool operator==(const Monochrome&, const Monochrome&) = default;
  };

  std::variant<Threshold, Custom, Monochrome> value = Monochrome{};

  friend bool operator==(const BadgeColorSpec&, const BadgeColorSpec&) = default;
};

}  // namespace usage

template <>
struct RawValues<usage::ThresholdBand> {
  static constexpr RawValueTable<usage::ThresholdBand, 4> cases{{
      {usage::ThresholdBand::none, "none"},
      {usage::ThresholdBand::yellow, "yellow"},
      {usage::ThresholdBand::orange, "orange"},
      {usage::ThresholdBand::red, "red"},
  }};
};
