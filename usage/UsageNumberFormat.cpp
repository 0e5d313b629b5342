/*
 * Shortens token counts and remaining time for display, using fixed thresholds and whole-number
 * division.
 */
#include "usage/UsageNumberFormat.h"

#include <cmath>
#include <cstdio>
#include <limits>

namespace usage {

std::string formatTokens(std::int64_t count) {
  // Millions are rounded to one decimal, while thousands are cut: 3,460,000 gives "3.5M" but
  // 12,999 gives "12k".
  if (count >= 1'000'000) {
    char text[64];
    std::snprintf(text, sizeof text, "%.1fM", static_cast<double>(count) / 1'000'000.0);
    return text;
  }
  if (count >= 1'000) return std::to_string(count / 1'000) + "k";
  return std::to_string(count);
}

std::string formatBadgeHours(double seconds) {
  if (!std::isfinite(seconds)) return "<1h";
  constexpr double kLimit = 9.2e18;  // just inside the range of 64-bit seconds
  // A double outside the 64-bit range has no defined conversion, so such values are pinned first.
  const std::int64_t s = seconds >= kLimit    ? std::numeric_limits<std::int64_t>::max()
                         : seconds <= -kLimit ? std::numeric_limits<std::int64_t>::min()
                                              : static_cast<std::int64_t>(std::trunc(seconds));
  if (s < 3'600) return "<1h";
  if (s < 86'400) return std::to_string(s / 3'600) + "h";
  // 183,600 seconds are 2 days and 10,800 over, hence "2d 3h".
  return std::to_string(s / 86'400) + "d " + std::to_string((s % 86'400) / 3'600) + "h";
}

}  // namespace usage
