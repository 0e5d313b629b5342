#include "usage/HeadlineMetrics.h"

#include "usage/ClaudeView.h"
#include "usage/CodexMath.h"
#include "usage/CodexView.h"

#include <algorithm>
#include <limits>
#include <vector>

namespace usage {
namespace {

std::optional<int> field(ClaudeHeadlineMetric metric, const ClaudeView& view) {
  switch (metric) {
    case ClaudeHeadlineMetric::session: return view.headlinePercent;
    case ClaudeHeadlineMetric::weekly: return view.weeklyAllPercent;
    case ClaudeHeadlineMetric::weeklySonnet: return view.weeklySonnetPercent;
    case ClaudeHeadlineMetric::weeklyOpus: return view.weeklyOpusPercent;
    case ClaudeHeadlineMetric::weeklyFable: return view.weeklyFablePercent;
  }
  return std::nullopt;
}

std::vector<CodexWindow> presentWindows(const CodexView& view) {
  const auto both = view.windows();
  return CodexMath::codexPresentWindows({both.begin(), both.end()});
}

}  // namespace

ClaudeFigure claudeFigure(ClaudeHeadlineMetric metric, const ClaudeView& view) {
  if (auto chosen = field(metric, view)) return {metric, chosen};
  if (view.source != ClaudeSource::live) return {metric, std::nullopt};
  for (const auto candidate : allCases<ClaudeHeadlineMetric>()) {
    if (auto figure = field(candidate, view)) return {candidate, figure};
  }
  return {metric, std::nullopt};
}

int percent(CodexHeadlineMetric metric, const CodexView& view, platform::Date now) {
  const auto windows = presentWindows(view);
  if (windows.empty()) return 0;
  const auto wanted = std::find_if(windows.begin(), windows.end(), [&](const CodexWindow& window) {
    return window.windowMinutes == windowMinutes(metric);
  });
  const CodexWindow& window = wanted == windows.end() ? windows.front() : *wanted;
  // A window whose reset time has come has started over.
  if (window.resetAt && *window.resetAt <= now) return 0;
  return window.percent;
}

std::optional<platform::Date> resetAt(CodexHeadlineMetric metric, const CodexView& view) {
  for (const CodexWindow& window : presentWindows(view)) {
    if (window.windowMinutes == windowMinutes(metric)) return window.resetAt;
  }
  return std::nullopt;
}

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
