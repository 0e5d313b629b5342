#include "usage/UsageEntryMerge.h"

#include "platform/Calendar.h"
#include "usage/UsageBreakdownMath.h"
#include "usage/UsageEntryList.h"
#include "usage/UsageHistorySnapshot.h"
#include "usage/UsageMath.h"
#include "usage/WeeklyCalibrationConfig.h"
#include "usage/WeeklyCapMath.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

using namespace usage;

namespace {

UsageEntryList listOf(const std::vector<UsageEntry>& entries) {
  auto pack = std::make_shared<PackedUsageEntries>();
  std::uint64_t offset = 0;
  for (const UsageEntry& entry : entries) pack->append(offset += 100, entry);
  return UsageEntryList(std::move(pack), std::nullopt);
}

// Several logs over a few days whose lines often share an instant, within a log and across
// logs, with one model or another or none.
std::vector<std::vector<UsageEntry>> logs() {
  std::mt19937 random(7);
  auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
  const ModelName models[] = {"claude-opus-4-1", "claude-sonnet-4-5", std::nullopt};
  std::vector<std::vector<UsageEntry>> out(4);
  for (auto& log : out) {
    for (int i = 0; i < 400; ++i) {
      const platform::Date at = 800'000'000.0 + pick(60) * 5400.0 + pick(3) * 0.5;
      const TokenBreakdown tokens{pick(900), pick(300), pick(50), pick(5000)};
      log.push_back(UsageEntry{at, tokens.input + tokens.output + tokens.cacheCreation + tokens.cacheRead / 10, tokens,
                               models[pick(3)]});
    }
  }
  return out;
}

TEST(UsageEntryMergeTest, MergedEntriesGiveEverySumTheLinesGive) {
  const auto perLog = logs();
  std::vector<UsageEntryList> lists;
  std::vector<UsageEntry> lines;
  for (const auto& log : perLog) {
    lists.push_back(listOf(log));
    lines.insert(lines.end(), log.begin(), log.end());
  }
  const std::vector<UsageEntry> merged = UsageEntryMerge::merged(lists);

  std::int64_t count = 0;
  for (std::size_t i = 0; i < merged.size(); ++i) {
    count += merged[i].lines;
    if (i > 0) {
      EXPECT_LE(merged[i - 1].timestamp, merged[i].timestamp);
      if (merged[i - 1].timestamp == merged[i].timestamp) {
        EXPECT_NE(merged[i - 1].model, merged[i].model);
      }
    }
  }
  EXPECT_EQ(count, static_cast<std::int64_t>(lines.size()));
  EXPECT_LT(merged.size(), lines.size() / 2);

  EXPECT_EQ(UsageMath::sessionBlocks(merged, 5), UsageMath::sessionBlocks(lines, 5));
  const platform::Calendar calendar("Asia/Kolkata");
  // Ranges that start on an instant many lines share (and, for a day, end on one too).
  const platform::Date shared = 800'000'000.0 + 30 * 5400.0 + 0.5;
  for (const double window : {86'400.0, 259'200.0, 2'592'000.0}) {
    for (const UsageBucket bucket : {UsageBucket::hours(3), UsageBucket::calendarDay()}) {
      EXPECT_EQ(UsageBreakdownMath::usageBreakdown(merged, shared + window, window, bucket, calendar),
                UsageBreakdownMath::usageBreakdown(lines, shared + window, window, bucket, calendar));
    }
  }
  std::vector<UsageHistorySnapshot> readings;
  for (int i = 0; i < 40; ++i) {
    UsageHistorySnapshot reading;
    reading.at = 800'000'000.0 + i * 8100.0;
    reading.weeklyAllPercent = 10 + i * 2;
    reading.weeklyResetAt = 800'000'000.0 + 7 * 86400.0;
    readings.push_back(reading);
  }
  const auto config = WeeklyCalibrationConfig::defaults();
  EXPECT_EQ(WeeklyCapMath::weeklyCapObservations(merged, readings, config),
            WeeklyCapMath::weeklyCapObservations(lines, readings, config));
}

}  // namespace
