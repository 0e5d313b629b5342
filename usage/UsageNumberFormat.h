#pragma once

#include <cstdint>
#include <string>

namespace usage {

// A token count's short text: "950", "12k" (thousands truncated), "3.4M".
[[nodiscard]] std::string formatTokens(std::int64_t count);

// Time left, truncated to whole seconds: "<1h" under an hour (and for anything not finite),
// "5h" under a day, "2d 3h" beyond. Values beyond 64-bit seconds saturate.
[[nodiscard]] std::string formatBadgeHours(double seconds);

}  // namespace usage
