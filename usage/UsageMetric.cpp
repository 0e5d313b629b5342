/*
 * Gives each listed metric a fixed English label and turns sets of raw strings into sets of
 * metrics, keeping no state.
 */
#include "usage/UsageMetric.h"

namespace usage {

// The views point at string literals, so they stay valid for the whole run. Labels are not unique:
// claudeWeekly and codexWeekly both give "Weekly".
std::string_view displayName(UsageMetric metric) {
  switch (metric) {
    case UsageMetric::claudeSession: return "Session";
    case UsageMetric::claudeWeekly: return "Weekly";
    case UsageMetric::claudeSonnet: return "Sonnet";
    case UsageMetric::claudeOpus: return "Opus";
    case UsageMetric::claudeFable: return "Fable";
    case UsageMetric::claudeInput: return "Input Tokens";
    case UsageMetric::claudeOutput: return "Output Tokens";
    case UsageMetric::claudeCacheWrite: return "Cache Write";
    case UsageMetric::claudeCacheRead: return "Cache Read";
    case UsageMetric::codexFiveHour: return "5-Hour";
    case UsageMetric::codexWeekly: return "Weekly";
  }
  // A value matching no case gets an empty view.
  return {};
}

namespace UsageMetricCatalog {

std::set<UsageMetric> metrics(const std::set<std::string>& rawValues) {
  std::set<UsageMetric> out;
  for (const auto& raw : rawValues) {
    // A string that yields no metric is skipped, so the result can be smaller than the input, even
    // empty.
    if (auto metric = fromRawValue<UsageMetric>(raw)) out.insert(*metric);
  }
  return out;
}

}  // namespace UsageMetricCatalog

}  // namespace usage
