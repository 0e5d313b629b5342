#pragma once

#include "platform/Value.h"
#include "usage/UsageEntry.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace usage {

class ISOParser;

// One log line (without its line feed) to its usage entry. Absent when the line is not a JSON
// object, has no readable zoned "timestamp", no usage object, or weighs 0 units or less.
[[nodiscard]] std::optional<UsageEntry> parseUsageLine(std::string_view data, const ISOParser& iso);

// input + output + cache creation + one tenth of cache reads (integer division), saturating.
[[nodiscard]] std::int64_t usageUnits(const TokenBreakdown& tokens);

// The same weighting over a usage object. A key counts only as a number or a boolean (true is
// 1); fractions truncate toward zero; strings, arrays, objects and missing keys count 0.
[[nodiscard]] std::int64_t usageUnits(const platform::ValueDictionary& usage);

}  // namespace usage
