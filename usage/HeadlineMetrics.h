#pragma once

#include "app/RawValue.h"

#include <cstdint>
#include <optional>

// The figure that leads Claude's badge headline; also the order of the live fallback.
enum class ClaudeHeadlineMetric { session, weekly, weeklySonnet, weeklyOpus, weeklyFable };

template <>
struct RawValues<ClaudeHeadlineMetric> {
  static constexpr RawValueTable<ClaudeHeadlineMetric, 5> cases{{
      {ClaudeHeadlineMetric::session, "session"},
      {ClaudeHeadlineMetric::weekly, "weekly"},
      {ClaudeHeadlineMetric::weeklySonnet, "weeklySonnet"},
      {ClaudeHeadlineMetric::weeklyOpus, "weeklyOpus"},
      {ClaudeHeadlineMetric::weeklyFable, "weeklyFable"},
  }};
};

// The Codex limit window that leads Codex's headline, found by its length.
enum class CodexHeadlineMetric { fiveHour, weekly };

template <>
struct RawValues<CodexHeadlineMetric> {
  static constexpr RawValueTable<CodexHeadlineMetric, 2> cases{{
      {CodexHeadlineMetric::fiveHour, "fiveHour"},
      {CodexHeadlineMetric::weekly, "weekly"},
  }};
};

// Window length in minutes.
constexpr int windowMinutes(CodexHeadlineMetric metric) { return metric == CodexHeadlineMetric::fiveHour ? 300 : 10080; }

// What leads Copilot's headline: the share of the plan's allowance, or the money spent.
enum class CopilotHeadlineMetric { quota, spend };

template <>
struct RawValues<CopilotHeadlineMetric> {
  static constexpr RawValueTable<CopilotHeadlineMetric, 2> cases{{
      {CopilotHeadlineMetric::quota, "quota"},
      {CopilotHeadlineMetric::spend, "spend"},
  }};
};

// The percent Copilot's badge shows under `quota`: none without an allowance above 0 or a
// used percent; what remains (never below 0) when `showRemaining`.
std::optional<std::int64_t> quotaBadgePercent(CopilotHeadlineMetric metric, std::optional<std::int64_t> allowance,
                                              std::optional<std::int64_t> usedPercent, bool showRemaining);
