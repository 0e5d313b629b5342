#pragma once

#include "platform/Time.h"
#include "usage/CodexUsage.h"

#include <optional>

namespace usage {

// Codex's latest rate-limit reading from its session logs, the rollout-*.jsonl files below
// ~/.codex/sessions. Blocks on file reads: background work only.
namespace CodexUsageProbe {

struct Reading {
  CodexUsage usage;
  platform::Date fileModified = 0;  // of the log the reading came from
};

// Looks at the 12 most recently modified logs, newest first, and at most the last 2 MiB of
// each; the first log that holds a reading gives it.
[[nodiscard]] std::optional<Reading> read();

inline constexpr std::size_t kNewestFiles = 12;
inline constexpr long long kTailBytes = 2 * 1024 * 1024;

}  // namespace CodexUsageProbe
}  // namespace usage
