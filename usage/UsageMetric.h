#pragma once

#include "app/RawValue.h"

#include <set>
#include <string>
#include <string_view>

// One usage card the user can switch on or off in the usage popover.
enum class UsageMetric {
  claudeSession,
  claudeWeekly,
  claudeSonnet,
  claudeOpus,
  claudeFable,
  claudeInput,
  claudeOutput,
  claudeCacheWrite,
  claudeCacheRead,
  codexFiveHour,
  codexWeekly,
};

template <>
struct RawValues<UsageMetric> {
  static constexpr RawValueTable<UsageMetric, 11> cases{{
      {UsageMetric::claudeSession, "claudeSession"},
      {UsageMetric::claudeWeekly, "claudeWeekly"},
      {UsageMetric::claudeSonnet, "claudeSonnet"},
      {UsageMetric::claudeOpus, "claudeOpus"},
      {UsageMetric::claudeFable, "claudeFable"},
      {UsageMetric::claudeInput, "claudeInput"},
      {UsageMetric::claudeOutput, "claudeOutput"},
      {UsageMetric::claudeCacheWrite, "claudeCacheWrite"},
      {UsageMetric::claudeCacheRead, "claudeCacheRead"},
      {UsageMetric::codexFiveHour, "codexFiveHour"},
      {UsageMetric::codexWeekly, "codexWeekly"},
  }};
};

std::string_view displayName(UsageMetric metric);

// Turns the stored set of enabled metric names into metrics; unknown names are dropped.
namespace UsageMetricCatalog {
std::set<UsageMetric> metrics(const std::set<std::string>& rawValues);
}  // namespace UsageMetricCatalog
