#pragma once

#include <cstdint>
#include <string>

namespace usage {

// A token count's short text: "950", "12k" (thousands truncated), "3.4M".
[[nodiscard]] std::string formatTokens(std::int64_t count);

}  // namespace usage
