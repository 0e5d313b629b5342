#pragma once

#include "app/RawValue.h"

#include <variant>

// The colour band of a threshold-coloured badge segment.
enum class ThresholdBand { none, yellow, orange, red };

template <>
struct RawValues<ThresholdBand> {
  static constexpr RawValueTable<ThresholdBand, 4> cases{{
      {ThresholdBand::none, "none"},
      {ThresholdBand::yellow, "yellow"},
      {ThresholdBand::orange, "orange"},
      {ThresholdBand::red, "red"},
  }};
};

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
