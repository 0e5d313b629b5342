#pragma once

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

// Truncates toward zero and clamps to the signed 64-bit range (NaN reads as the maximum).
[[nodiscard]] inline std::int64_t fromDouble(double value) {
  constexpr double kTwoTo63 = 9223372036854775808.0;
  if (!(value < kTwoTo63)) return std::numeric_limits<std::int64_t>::max();
  if (value <= -kTwoTo63) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(value);
}

}  // namespace CountMath
}  // namespace usage
