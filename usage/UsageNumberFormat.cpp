#include "usage/UsageNumberFormat.h"

#include <cstdio>

namespace usage {

std::string formatTokens(std::int64_t count) {
  if (count >= 1'000'000) {
    char text[64];
    std::snprintf(text, sizeof text, "%.1fM", static_cast<double>(count) / 1'000'000.0);
    return text;
  }
  if (count >= 1'000) return std::to_string(count / 1'000) + "k";
  return std::to_string(count);
}

}  // namespace usage
