#pragma once

#include "usage/ClaudeProbeStatus.h"
#include "usage/ClaudeView.h"
#include "usage/CodexView.h"
#include "usage/SessionBlock.h"
#include "usage/TokenBreakdown.h"
#include "usage/SharedUsageEntries.h"
#include "usage/UsageEntry.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace usage {

// What one background usage scan found, applied on the main thread.
struct ScanResult {
  // Present only when the live probe succeeded.
  std::optional<ClaudeView> claudeLive;
  // The log-based estimate, present when Claude is tracked and no live reading came.
  std::optional<ClaudeView> claudeEstimate;
  std::optional<CodexView> codex;
  // The peak of closed session blocks, present only with an estimate.
  std::optional<std::int64_t> learned;
  // None when no probe ran.
  std::optional<ClaudeProbeStatus> claudeStatus;
  std::optional<TokenBreakdown> sessionTokens;
  // The eight-day backfill, present only when it ran.
  std::optional<std::vector<SessionBlock>> backfillBlocks;
  std::optional<double> weeklyCapUnits;
  std::optional<SharedUsageEntries> breakdownEntries;
};

}  // namespace usage
