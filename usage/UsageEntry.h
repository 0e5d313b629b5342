#pragma once

#include "platform/Time.h"
#include "usage/ModelName.h"
#include "usage/TokenBreakdown.h"

#include <cstdint>
#include <type_traits>

namespace usage {

// One usage-bearing log line: when it was written, its weight in units, its tokens and model.
// Lines of the same instant and model may be merged into one entry that sums them; `lines`
// says how many it stands for. Plain bytes to copy: the model is interned.
struct UsageEntry {
  platform::Date timestamp = 0;
  std::int64_t units = 0;
  TokenBreakdown tokens;
  ModelName model;
  std::int64_t lines = 1;

  friend bool operator==(const UsageEntry&, const UsageEntry&) = default;
};

static_assert(std::is_trivially_copyable_v<UsageEntry>, "entries are handed out by the hundred thousand");

}  // namespace usage
