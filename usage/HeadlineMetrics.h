#pragma once

#include "app/RawValue.h"

#include <cstdint>
#include <optional>

namespace usage {

// The figure that leads Claude's badge headline; also the order of the live fallback.
enum class ClaudeHeadlineMetric { session, weekly, weeklySonnet, weeklyOpus, weeklyFable };

// The Codex limit window that leads Codex's headline, found by its length.
enum class CodexHeadlineMetric { fiveHour, weekly };

// Window length in minutes.
constexpr int windowMinutes(CodexHeadlineMetric metric) { return metric == CodexHeadlineMetric::fiveHour ? 300 : 10080; }

// What leads Copilot's headline: the share of the plan's allowance, or the money spent.
enum class CopilotHeadlineMetric { quota, spend };

// The percent Copilot's badge shows under `quota`: none without an allowance above 0 or a
// used percent; what remains (never below 0) when `showRemaining`.
std::optional<std::int64_t> quotaBadgePercent(CopilotHeadlineMetric metric, std::optional<std::int64_t> allowance,
                                              std::optional<std::int64_t> usedPercent, bool showRemaining);

}  // namespace usage

template <>
struct RawValues<usage::ClaudeHeadlineMetric> {
  static constexpr RawValueTable<usage::ClaudeHeadlineMetric, 5> cases{{
      {usage::ClaudeHeadlineMetric::session, "session"},
      {usage::ClaudeHeadlineMetric::weekly, "weekly"},
      {usage::ClaudeHeadlineMetric::weeklySonnet, "weeklySonnet"},
      {usage::ClaudeHeadlineMetric::weeklyOpus, "weeklyOpus"},
      {usage::ClaudeHeadlineMetric::weeklyFable, "weeklyFable"},
  }};
};

template <>
struct RawValues<usage::CodexHeadlineMetric> {
  static constexpr RawValueTable<usage::CodexHeadlineMetric, 2> cases{{
      {usage::CodexHeadlineMetric::fiveHour, "fiveHour"},
      {usage::CodexHeadlineMetric::weekly, "weekly"},
  }};
};

template <>
struct RawValues<usage::CopilotHeadlineMetric> {
  static constexpr RawValueTable<usage::CopilotHeadlineMetric, 2> cases{{
      {usage::CopilotHeadlineMetric::quota, "quota"},
      {usage::CopilotHeadlineMetric::spend, "spend"},
  }};
};
