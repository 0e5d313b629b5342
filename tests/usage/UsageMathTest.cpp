#include "usage/UsageMath.h"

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
