#include "search/QuickSearchLaunchScore.h"

#include "app/TextCase.h"

#include <algorithm>
#include <limits>

namespace {

std::int64_t weight(platform::TimeInterval age) {
  if (age < 86'400) return 100;
  if (age < 604'800) return 70;
  if (age < 2'592'000) return 50;
  if (age < 7'776'000) return 30;
  return 10;
}

}  // namespace

std::int64_t quickSearchLaunchScore(const std::map<std::string, AppLaunchStat>& stats, std::string_view name,
                                    platform::Date now) {
  const auto found = stats.find(TextCase::lower(name));
  if (found == stats.end() || found->second.count <= 0) return 0;
  // A stored count is outside input: keep the product inside the integer.
  const std::int64_t w = weight(now - found->second.lastLaunched);
  const std::int64_t count = std::min(found->second.count, std::numeric_limits<std::int64_t>::max() / w);
  return count * w;
}
