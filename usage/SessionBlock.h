#pragma once

#include "platform/Time.h"
#include "usage/TokenBreakdown.h"

#include <cstdint>

namespace usage {

// One session window rebuilt from the logs: it starts on the whole UTC hour of its first
// entry and covers the window length from there.
struct SessionBlock {
  platform::Date start = 0;
  std::int64_t used = 0;  // units
  platform::Date lastActivity = 0;
  TokenBreakdown tokens;

  friend bool operator==(const SessionBlock&, const SessionBlock&) = default;
};

}  // namespace usage
