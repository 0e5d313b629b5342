#pragma once

#include "platform/Time.h"
#include "usage/SessionBlock.h"
#include "usage/UsageEntry.h"
#include "usage/UsageEntryRange.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace usage {

// Session windows from log entries, and session caps from the account's rate-limit tier.
// Pure: the current time is always an argument.
namespace UsageMath {

// Entries in any order to blocks in ascending order of start. An entry at least one window
// after its block's start or after its last activity opens a new block.
[[nodiscard]] std::vector<SessionBlock> sessionBlocks(UsageEntryRange entries, double windowHours);

// The last block while `now` is before its end; only the last block is considered.
[[nodiscard]] std::optional<SessionBlock> currentSession(std::span<const SessionBlock> blocks, platform::Date now,
                                                         double windowHours);

// The largest `used` among blocks that have ended at or before `now`.
[[nodiscard]] std::optional<std::int64_t> historicalPeak(std::span<const SessionBlock> blocks, platform::Date now,
                                                         double windowHours);

// Session cap in units for a tier string such as "default_claude_max_20x".
[[nodiscard]] std::optional<std::int64_t> capForTier(const std::optional<std::string>& tier);

[[nodiscard]] std::string planLabel(const std::optional<std::string>& tier);

// A positive override wins; otherwise the larger of the positive seed and learned cap.
[[nodiscard]] std::optional<std::int64_t> resolveCap(std::optional<std::int64_t> tierSeed,
                                                     std::optional<std::int64_t> learned,
                                                     std::optional<std::int64_t> override);

// The start of the whole UTC hour holding `date` (truncated remainder, so it follows the
// sign of the Unix time).
[[nodiscard]] platform::Date hourFloor(platform::Date date);

}  // namespace UsageMath
}  // namespace usage
