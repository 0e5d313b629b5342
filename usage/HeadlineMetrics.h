#pragma once

#include "app/RawValue.h"
#include "platform/Time.h"

#include <cstdint>
#include <optional>

namespace usage {

struct ClaudeView;
struct CodexView;

// The figure that leads Claude's badge headline; also the order of the live fallback.
enum class ClaudeHeadlineMetric { session, weekly, weeklySonnet, weeklyOpus, weeklyFable };

// Claude's figure for a chosen metric, and the metric it actually came from.
struct ClaudeFigure {
  ClaudeHeadlineMetric metric = ClaudeHeadlineMetric::session;
  std::optional<int> percent;
};

// A live view missing the chosen field falls back to the first present one in case order;
// an estimate never does (it carries only the session percent).
[[nodiscard]] ClaudeFigure claudeFigure(ClaudeHeadlineMetric metric, const ClaudeView& view);

// The Codex limit window that leads Codex's headline, found by its length.
enum class CodexHeadlineMetric { fiveHour, weekly };

// Window length in minutes.
constexpr int windowMinutes(CodexHeadlineMetric metric) { return metric == CodexHeadlineMetric::fiveHour ? 300 : 10080; }

// The whole percent used of the metric's window (the shortest present window stands in when
// none has its length); 0 when no window is present or the window has already reset.
[[nodiscard]] int percent(CodexHeadlineMetric metric, const CodexView& view, platform::Date now);

// The reset time of the window of exactly the metric's length; none without one.
[[nodiscard]] std::optional<platform::Date> resetAt(CodexHeadlineMetric metric, const CodexView& view);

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
