#include "usage/UsageMath.h"

#include "usage/SharedUsageEntries.h"

#include <gtest/gtest.h>

#include <ctime>
#include <limits>
#include <optional>
#include <string>
#include <vector>

using namespace usage;
using namespace usage::UsageMath;

namespace {

constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();

platform::Date utc(int hour, int minute, int second, int day = 1) {
  std::tm tm{};
  tm.tm_year = 2025 - 1900;
  tm.tm_mon = 2;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  return platform::dateFromUnixTime(static_cast<double>(::timegm(&tm)));
}

UsageEntry entry(platform::Date at, std::int64_t units, std::optional<std::string> model = std::nullopt) {
  return UsageEntry{at, units, TokenBreakdown{units, 1, 2, 30}, std::move(model)};
}

std::vector<platform::Date> starts(const std::vector<SessionBlock>& blocks) {
  std::vector<platform::Date> out;
  for (const SessionBlock& block : blocks) out.push_back(block.start);
  return out;
}

TEST(SessionBlocksTest, BlocksStartOnWholeUtcHoursAndCloseAfterTheWindow) {
  struct Case {
    const char* name;
    std::vector<UsageEntry> entries;
    std::vector<platform::Date> starts;
  };
  const std::vector<Case> cases = {
      {"none", {}, {}},
      {"one entry", {entry(utc(10, 42, 10), 5)}, {utc(10, 0, 0)}},
      {"up to the last second of the window", {entry(utc(10, 5, 0), 1), entry(utc(14, 59, 59), 1)}, {utc(10, 0, 0)}},
      {"exactly one window after the start",
       {entry(utc(10, 5, 0), 1), entry(utc(14, 59, 59), 1), entry(utc(15, 0, 0), 1)},
       {utc(10, 0, 0), utc(15, 0, 0)}},
      {"a gap", {entry(utc(10, 5, 0), 1), entry(utc(16, 20, 0), 1)}, {utc(10, 0, 0), utc(16, 0, 0)}},
      {"reverse order", {entry(utc(16, 20, 0), 1), entry(utc(10, 5, 0), 1)}, {utc(10, 0, 0), utc(16, 0, 0)}},
      {"before 1970 the floor follows the sign",
       {entry(platform::dateFromUnixTime(-5400), 1)}, {platform::dateFromUnixTime(-3600)}},
  };
  for (const Case& c : cases) EXPECT_EQ(starts(sessionBlocks(c.entries, 5)), c.starts) << c.name;
}

TEST(SessionBlocksTest, ABlockSumsItsEntries) {
  const std::vector<UsageEntry> entries = {entry(utc(11, 0, 0), 7, "b"), entry(utc(10, 42, 10), 5, "a"),
                                           entry(utc(11, 0, 0), 3)};
  const auto blocks = sessionBlocks(entries, 5);
  ASSERT_EQ(blocks.size(), 1u);
  EXPECT_EQ(blocks[0], (SessionBlock{utc(10, 0, 0), 15, utc(11, 0, 0), TokenBreakdown{15, 3, 6, 90}}));
}

TEST(SessionBlocksTest, SumsSaturate) {
  const std::vector<UsageEntry> entries = {entry(utc(10, 0, 0), kMax), entry(utc(10, 1, 0), kMax)};
  const auto blocks = sessionBlocks(entries, 5);
  ASSERT_EQ(blocks.size(), 1u);
  EXPECT_EQ(blocks[0].used, kMax);
  EXPECT_EQ(blocks[0].tokens.input, kMax);
}

// A walk's packed entries are summed a run of entries at a time where no entry in the run can
// close the block: the blocks are those of the same entries one by one, wherever a window's end
// or a gap falls within a run, before 1970 too (where a block starts after its first entry).
TEST(SessionBlocksTest, AWalkGivesTheBlocksOfItsEntries) {
  std::vector<UsageEntry> entries;
  platform::Date at = platform::dateFromUnixTime(-30'000);
  const auto burst = [&](int count, double step, std::int64_t units) {
    for (int i = 0; i < count; ++i) {
      entries.push_back(entry(at, units == kMax ? kMax - i % 7 : units + i % 7, i % 3 == 0 ? "a" : "b"));
      at += step;
    }
  };
  burst(9'000, 1.0, 3);   // over 1970, where the block starts after its first entry
  at += 17'999;           // a gap of exactly the window
  burst(30'000, 0.75, 5); // closed by the window from its start, within a run
  at += 40'000;
  burst(5'000, 2.0, kMax);  // sums that saturate
  at += 17'998;             // a gap just under the window, from the last entry
  burst(12'000, 1.75, 1);
  const SharedUsageEntries walk(entries);
  ASSERT_NE(walk.summary(), nullptr);
  ASSERT_TRUE(walk.summary()->groupable);
  ASSERT_GT(walk.summary()->runs.size(), 10u);
  const auto expected = sessionBlocks(std::span<const UsageEntry>(entries), 5);
  EXPECT_GE(expected.size(), 5u);
  EXPECT_EQ(sessionBlocks(walk, 5), expected);

  // A run of its own whose entries are all within the window from a block that starts after its
  // first entry, but a whole window after that entry: a new block.
  std::vector<UsageEntry> early(SharedUsageEntries::kRunLength, entry(platform::dateFromUnixTime(-5400), 1));
  for (std::size_t i = 0; i < SharedUsageEntries::kRunLength; ++i) {
    early.push_back(entry(platform::dateFromUnixTime(12'600 + 0.01 * static_cast<double>(i)), 1));
  }
  EXPECT_EQ(starts(sessionBlocks(SharedUsageEntries(early), 5)),
            (std::vector<platform::Date>{platform::dateFromUnixTime(-3600), platform::dateFromUnixTime(10'800)}));
}

TEST(SessionBlocksTest, CurrentSessionAndPeakSplitAtTheWindowEnd) {
  const std::vector<UsageEntry> entries = {entry(utc(4, 10, 0), 90), entry(utc(10, 30, 0), 40)};
  const auto blocks = sessionBlocks(entries, 5);
  ASSERT_EQ(starts(blocks), (std::vector<platform::Date>{utc(4, 0, 0), utc(10, 0, 0)}));

  EXPECT_EQ(currentSession(blocks, utc(14, 59, 59), 5), blocks[1]);
  EXPECT_EQ(currentSession(blocks, utc(15, 0, 0), 5), std::nullopt);
  EXPECT_EQ(currentSession(blocks, utc(9, 0, 0), 5), blocks[1]);  // only the end is compared
  EXPECT_EQ(currentSession({}, utc(9, 0, 0), 5), std::nullopt);

  EXPECT_EQ(historicalPeak(blocks, utc(14, 59, 59), 5), 90);
  EXPECT_EQ(historicalPeak(blocks, utc(8, 59, 59), 5), std::nullopt);
  const std::vector<SessionBlock> later = {blocks[0], SessionBlock{utc(10, 0, 0), 400, utc(10, 30, 0), {}}};
  EXPECT_EQ(historicalPeak(later, utc(15, 0, 0), 5), 400);
  EXPECT_EQ(historicalPeak({}, utc(15, 0, 0), 5), std::nullopt);
}

TEST(PlanCapsTest, TiersMapToCapsAndLabelsInOrder) {
  struct Case {
    std::optional<std::string> tier;
    std::optional<std::int64_t> cap;
    const char* label;
  };
  const Case cases[] = {
      {"MAX 20X", 30'000'000, "Max 20x"},
      {"default_claude_max_5x", 8'000'000, "Max 5x"},
      {"plan_pro", 1'500'000, "Pro"},
      {"max", 8'000'000, "Max"},
      {"pro_and_max", 1'500'000, "Pro"},
      {"x20x5x", 30'000'000, "Max 20x"},
      {"enterprise", std::nullopt, "Custom"},
      {"", std::nullopt, "Custom"},
      {std::nullopt, std::nullopt, "Unknown"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(capForTier(c.tier), c.cap) << c.tier.value_or("<none>");
    EXPECT_EQ(planLabel(c.tier), c.label) << c.tier.value_or("<none>");
  }
}

TEST(PlanCapsTest, AnOverrideWinsElseTheLargerPositiveCap) {
  struct Case {
    std::optional<std::int64_t> seed, learned, override, cap;
  };
  const Case cases[] = {
      {1'500'000, 2'000'000, std::nullopt, 2'000'000},
      {1'500'000, 2'000'000, 0, 2'000'000},
      {1'500'000, 2'000'000, 5, 5},
      {std::nullopt, std::nullopt, 5, 5},
      {std::nullopt, 700, -1, 700},
      {-3, 0, 0, std::nullopt},
      {std::nullopt, std::nullopt, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(resolveCap(c.seed, c.learned, c.override), c.cap);
}

}  // namespace
