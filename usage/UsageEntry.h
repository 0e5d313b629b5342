#pragma once

#include "platform/Time.h"
#include "usage/TokenBreakdown.h"

#include <cstdint>
#include <optional>
#include <string>

namespace usage {

// One usage-bearing log line: when it was written, its weight in units, its tokens and model.
struct UsageEntry {
  platform::Date timestamp = 0;
  std::int64_t units = 0;
  TokenBreakdown tokens;
  std::optional<std::string> model;

  friend bool operator==(const UsageEntry&, const UsageEntry&) = default;
};

}  // namespace usage
