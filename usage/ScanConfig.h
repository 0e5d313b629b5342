#pragma once

#include "usage/UsageHistorySnapshot.h"

#include <cstdint>
#include <string>
#include <vector>

namespace usage {

// What one background usage scan is asked to do, read from the settings on the main thread.
struct ScanConfig {
  bool claudeEnabled = true;
  bool codexEnabled = true;
  // Run the live probe this time: live mode on and no back-off pending.
  bool claudeLive = true;
  // The user's path to the `claude` tool; empty for none.
  std::string claudeBinary;
  std::int64_t learnedCap = 0;
  std::int64_t capOverride = 0;
  bool backfillDue = false;
  // The stored history, filled only when the backfill is due.
  std::vector<UsageHistorySnapshot> historySnapshots;
};

}  // namespace usage
