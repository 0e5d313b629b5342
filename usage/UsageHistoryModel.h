#pragma once

#include "usage/UsageBreakdownDisplay.h"
#include "usage/UsageHistorySessionRow.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace usage {

// The popover's history section and the Usage History window's content.
struct UsageHistoryModel {
  bool expanded = false;
  // Nothing to show yet: the views say so instead of drawing trend and rows.
  bool collecting = true;
  // Weekly percent per point, oldest first; none is a gap.
  std::vector<std::optional<std::int64_t>> trend;
  std::string trendWindowLabel;
  std::optional<std::string> weeklyNowText;
  std::optional<std::string> weeklyThenText;
  std::vector<UsageHistorySessionRow> sessions;
  // None while collapsed or when the range holds no entries.
  std::optional<UsageBreakdownDisplay> breakdown;

  // No trend point has a value and there is no session row.
  static bool isCollecting(const std::vector<std::optional<std::int64_t>>& trend,
                           const std::vector<UsageHistorySessionRow>& sessions) {
    if (!sessions.empty()) return false;
    for (const auto& point : trend) {
      if (point) return false;
    }
    return true;
  }

  friend bool operator==(const UsageHistoryModel&, const UsageHistoryModel&) = default;
};

}  // namespace usage
