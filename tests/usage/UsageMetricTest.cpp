#include "usage/UsageMetric.h"

#include "usage/HeadlineMetrics.h"

#include <gtest/gtest.h>
#include <limits>

using namespace usage;

namespace {

TEST(UsageMetricTest, RawValuesAreExactAndCaseSensitive) {
  EXPECT_EQ(fromRawValue<UsageMetric>("claudeWeekly"), UsageMetric::claudeWeekly);
  EXPECT_EQ(fromRawValue<UsageMetric>("ClaudeWeekly"), std::nullopt);
  EXPECT_EQ(fromRawValue<UsageMetric>(""), std::nullopt);
  EXPECT_EQ(allCases<UsageMetric>().size(), 11u);
  EXPECT_EQ(displayName(UsageMetric::codexFiveHour), "5-Hour");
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
  EXPECT_EQ(quotaBadgePercent(M::quota, 300, 25, true), 75);
  EXPECT_EQ(quotaBadgePercent(M::quota, 300, 130, true), 0);
  EXPECT_EQ(quotaBadgePercent(M::quota, 300, 130, false), 130);
  EXPECT_EQ(quotaBadgePercent(M::quota, 0, 25, false), std::nullopt);
  EXPECT_EQ(quotaBadgePercent(M::quota, std::nullopt, 25, false), std::nullopt);
  EXPECT_EQ(quotaBadgePercent(M::quota, 300, std::nullopt, false), std::nullopt);
  EXPECT_EQ(quotaBadgePercent(M::spend, 300, 25, false), std::nullopt);
  EXPECT_EQ(quotaBadgePercent(M::quota, 300, std::numeric_limits<std::int64_t>::min(), true),
            std::numeric_limits<std::int64_t>::max());
}

}  // namespace
