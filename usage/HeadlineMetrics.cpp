#include "usage/HeadlineMetrics.h"

#include <algorithm>
#include <limits>

namespace usage {

std::optional<std::int64_t> quotaBadgePercent(CopilotHeadlineMetric metric, std::optional<std::int64_t> allowance,
                                              std::optional<std::int64_t> usedPercent, bool showRemaining) {
  if (metric != CopilotHeadlineMetric::quota || !allowance || *allowance <= 0 || !usedPercent) return std::nullopt;
  const std::int64_t used = *usedPercent;
  if (!showRemaining) return used;
  constexpr std::int64_t kLargest = std::numeric_limits<std::int64_t>::max();
  // A nonsense negative reading saturates instead of overflowing.
  if (used < 100 - kLargest) return kLargest;
  return std::max<std::int64_t>(0, 100 - used);
}

}  // namespace usage
