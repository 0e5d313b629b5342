/*
 * Pins the metric enums, their names, and the functions that turn a metric plus a reading into a
 * percentage. Names come first, then Copilot's plain arithmetic, then the Codex and Claude lookups
 * that take a whole view. The lookups take the view, and for Codex the current time, as arguments,
 * so each case builds its own view and changes one field between checks.
 */
#include "usage/UsageMetric.h"

#include "usage/ClaudeView.h"
#include "usage/CodexView.h"
#include "usage/HeadlineMetrics.h"

#include <gtest/gtest.h>
#include <limits>

using namespace usage;

namespace {

TEST(UsageMetricTest, RawValuesAreExactAndCaseSensitive) {
  EXPECT_EQ(fromRawValue<UsageMetric>("claudeWeekly"), UsageMetric::claudeWeekly);
  EXPECT_EQ(fromRawValue<UsageMetric>("ClaudeWeekly"), std::nullopt);
  EXPECT_EQ(fromRawValue<UsageMetric>(""), std::nullopt);
  // This count has to change together with the enum: a new case fails here until the number is
  // raised.
  EXPECT_EQ(allCases<UsageMetric>().size(), 11u);
  EXPECT_EQ(displayName(UsageMetric::codexFiveHour), "5-Hour");
  // Display names are not unique across providers, so a name shown to the user can't identify a
  // metric; the raw value can.
  EXPECT_EQ(displayName(UsageMetric::codexWeekly), displayName(UsageMetric::claudeWeekly));
  EXPECT_EQ(fromRawValue<ClaudeHeadlineMetric>("weeklyFable"), ClaudeHeadlineMetric::weeklyFable);
  EXPECT_EQ(windowMinutes(CodexHeadlineMetric::weekly), 10080);
}

TEST(UsageMetricTest, CatalogueDropsUnknownNames) {
  EXPECT_EQ(UsageMetricCatalog::metrics({"claudeSession", "tokens"}), std::set<UsageMetric>{UsageMetric::claudeSession});
  EXPECT_TRUE(UsageMetricCatalog::metrics({}).empty());
}

TEST(UsageMetricTest, CopilotQuotaBadgePercent) {
  using M = CopilotHeadlineMetric;
  EXPECT_EQ(quotaBadgePercent(M::quota, 300, 25, false), 25);
  // The 25 is already a percentage, not a count out of 300: used gives 25, remaining gives 100 -
  // 25 = 75.
  EXPECT_EQ(quotaBadgePercent(M::quota, 300, 25, true), 75);
  // 100 - 130 would be -30, so the remaining form stops at 0. The used form on the next line is
  // not capped and keeps 130.
  EXPECT_EQ(quotaBadgePercent(M::quota, 300, 130, true), 0);
  EXPECT_EQ(quotaBadgePercent(M::quota, 300, 130, false), 130);
  EXPECT_EQ(quotaBadgePercent(M::quota, 0, 25, false), std::nullopt);
  EXPECT_EQ(quotaBadgePercent(M::quota, std::nullopt, 25, false), std::nullopt);
  EXPECT_EQ(quotaBadgePercent(M::quota, 300, std::nullopt, false), std::nullopt);
  EXPECT_EQ(quotaBadgePercent(M::spend, 300, 25, false), std::nullopt);
  // 100 minus the smallest int64 doesn't fit in the type, so the result must saturate at the
  // largest value instead of wrapping.
  EXPECT_EQ(quotaBadgePercent(M::quota, 300, std::numeric_limits<std::int64_t>::min(), true),
            std::numeric_limits<std::int64_t>::max());
}

// Leaves both reset times unset; cases that need one set it afterwards.
CodexView codexView(int primaryMinutes, int primary, int secondaryMinutes, int secondary) {
  CodexView view;
  view.primaryWindowMinutes = primaryMinutes;
  view.primaryPercent = primary;
  view.secondaryWindowMinutes = secondaryMinutes;
  view.secondaryPercent = secondary;
  return view;
}

TEST(UsageMetricTest, CodexHeadlineWindows) {
  using M = CodexHeadlineMetric;
  constexpr platform::Date kNow = 1000;
  CodexView both = codexView(300, 42, 10080, 10);
  EXPECT_EQ(percent(M::fiveHour, both, kNow), 42);
  EXPECT_EQ(percent(M::weekly, both, kNow), 10);
  // Only the primary window has expired, so its 42 reads as 0 while the weekly 10 stays.
  both.primaryResetAt = kNow - 1;
  EXPECT_EQ(percent(M::fiveHour, both, kNow), 0);
  EXPECT_EQ(percent(M::weekly, both, kNow), 10);
  // A reset time exactly now has passed; a later one has not.
  both.primaryResetAt = kNow;
  EXPECT_EQ(percent(M::fiveHour, both, kNow), 0);
  both.primaryResetAt = kNow + 1;
  EXPECT_EQ(percent(M::fiveHour, both, kNow), 42);
  EXPECT_EQ(resetAt(M::fiveHour, both), kNow + 1);
  EXPECT_EQ(resetAt(M::weekly, both), std::nullopt);

  // Windows are found by length, whatever Codex's order.
  const CodexView swapped = codexView(10080, 10, 300, 42);
  EXPECT_EQ(percent(M::fiveHour, swapped, kNow), 42);
  EXPECT_EQ(percent(M::weekly, swapped, kNow), 10);

  // With no weekly window the percentage falls back to the five-hour 42, but the reset time does
  // not: a five-hour reset must not pass for a weekly one.
  CodexView onlyFiveHour = codexView(300, 42, 0, 0);
  onlyFiveHour.primaryResetAt = kNow + 60;
  EXPECT_EQ(percent(M::weekly, onlyFiveHour, kNow), 42);
  EXPECT_EQ(resetAt(M::weekly, onlyFiveHour), std::nullopt);

  // A length of 0 minutes means no window, so the 42 and 10 stored beside it are ignored.
  const CodexView none = codexView(0, 42, 0, 10);
  EXPECT_EQ(percent(M::fiveHour, none, kNow), 0);
  EXPECT_EQ(percent(M::weekly, none, kNow), 0);
  EXPECT_EQ(resetAt(M::fiveHour, none), std::nullopt);

  // When both windows have the same length, the primary one wins.
  EXPECT_EQ(percent(M::fiveHour, codexView(300, 42, 300, 7), kNow), 42);
}

TEST(UsageMetricTest, ClaudeFigureFallsBackOnlyForLiveReadings) {
  using M = ClaudeHeadlineMetric;
  ClaudeView view;
  view.source = ClaudeSource::live;
  view.weeklyAllPercent = 30;
  view.weeklyOpusPercent = 12;
  // No session reading is set, so a live view answers with the weekly 30 and reports the metric it
  // really used.
  const auto fallback = claudeFigure(M::session, view);
  EXPECT_EQ(fallback.metric, M::weekly);
  EXPECT_EQ(fallback.percent, 30);
  EXPECT_EQ(claudeFigure(M::weeklyOpus, view).percent, 12);
  const auto sonnet = claudeFigure(M::weeklySonnet, view);
  EXPECT_EQ(sonnet.metric, M::weekly);

  // The weekly 30 is still in the view, yet an estimate keeps the requested metric and gives no
  // percentage.
  view.source = ClaudeSource::estimated;
  EXPECT_EQ(claudeFigure(M::session, view).percent, std::nullopt);
  EXPECT_EQ(claudeFigure(M::session, view).metric, M::session);

  const ClaudeView empty;
  EXPECT_EQ(claudeFigure(M::weeklyFable, empty).metric, M::weeklyFable);
  EXPECT_EQ(claudeFigure(M::weeklyFable, empty).percent, std::nullopt);
}

}  // namespace
