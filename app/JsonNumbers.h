#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

// Whole numbers read from parsed JSON (any nlohmann-style value type, so this header stays
// free of the JSON library). A fraction, a non-finite value or one outside 64 bits reads as
// nothing, never as a wrapped or truncated integer.
namespace JsonNumbers {

inline std::optional<std::int64_t> exactInt64(double value) {
  if (!std::isfinite(value) || std::trunc(value) != value) return std::nullopt;
  if (value < -9223372036854775808.0 || value >= 9223372036854775808.0) return std::nullopt;
  return static_cast<std::int64_t>(value);
}

template <class Json>
std::optional<std::int64_t> int64(const Json& value) {
  if (value.is_number_unsigned()) {
    const auto u = value.template get<std::uint64_t>();
    if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
    return static_cast<std::int64_t>(u);
  }
  if (value.is_number_integer()) return value.template get<std::int64_t>();
  if (value.is_number_float()) return exactInt64(value.template get<double>());
  return std::nullopt;
}

}  // namespace JsonNumbers
