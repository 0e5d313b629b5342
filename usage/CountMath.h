#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace usage {

// Token and unit counts come from files we do not control; sums saturate instead of wrapping.
namespace CountMath {

[[nodiscard]] inline std::int64_t add(std::int64_t a, std::int64_t b) {
  std::int64_t sum = 0;
  if (!__builtin_add_overflow(a, b, &sum)) return sum;
  return b > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
}

[[nodiscard]] inline std::int64_t subtract(std::int64_t a, std::int64_t b) {
  std::int64_t difference = 0;
  if (!__builtin_sub_overflow(a, b, &difference)) return difference;
  return b < 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
}

[[nodiscard]] inline std::int64_t multiply(std::int64_t a, std::int64_t b) {
  std::int64_t product = 0;
  if (!__builtin_mul_overflow(a, b, &product)) return product;
  return (a < 0) == (b < 0) ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
}

// Truncates toward zero and clamps to the signed 64-bit range (NaN reads as the maximum).
[[nodiscard]] inline std::int64_t fromDouble(double value) {
  constexpr double kTwoTo63 = 9223372036854775808.0;
  if (!(value < kTwoTo63)) return std::numeric_limits<std::int64_t>::max();
  if (value <= -kTwoTo63) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(value);
}

// Rounds to the nearest whole number, halves away from zero, then clamps as `fromDouble`.
[[nodiscard]] inline std::int64_t roundedFromDouble(double value) { return fromDouble(std::round(value)); }

}  // namespace CountMath
}  // namespace usage
