#pragma once

#include "app/RawValue.h"

#include <set>
#include <string>
#include <string_view>

namespace usage {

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

std::string_view displayName(UsageMetric metric);

// Turns the stored set of enabled metric names into metrics; unknown names are dropped.
namespace UsageMetricCatalog {
std::set<UsageMetric> metrics(const std::set<std::string>& rawValues);
}  // namespace UsageMetricCatalog

}  // namespace usage

template <>
struct RawValues<usage::UsageMetric> {
  static constexpr RawValueTable<usage::UsageMetric, 11> cases{{
      {usage::UsageMetric::claudeSession, "claudeSession"},
      {usage::UsageMetric::claudeWeekly, "claudeWeekly"},
      {usage::UsageMetric::claudeSonnet, "claudeSonnet"},
      {usage::UsageMetric::claudeOpus, "claudeOpus"},
      {usage::UsageMetric::claudeFable, "claudeFable"},
      {usage::UsageMetric::claudeInput, "claudeInput"},
      {usage::UsageMetric::claudeOutput, "claudeOutput"},
      {usage::UsageMetric::claudeCacheWrite, "claudeCacheWrite"},
      {usage::UsageMetric::claudeCacheRead, "claudeCacheRead"},
      {usage::UsageMetric::codexFiveHour, "codexFiveHour"},
      {usage::UsageMetric::codexWeekly, "codexWeekly"},
  }};
};
