/*
 * Checks how a weekly cap in units is estimated from usage logs and the weekly percentages read
 * over time. Two readings of one week give a delta observation, units used * 100 / points risen,
 * and a week's highest reading with a known reset can give an absolute one. Each observation
 * weighs the square of its points, and their weighted median becomes the estimate only if there
 * are enough of them, spread over enough days, in agreement, and not below the session cap.
 */
#include "usage/WeeklyCapMath.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

using namespace usage;
using namespace usage::WeeklyCapMath;

namespace {

constexpr double kDay = 86400;
constexpr double kHour = 3600;
constexpr platform::Date kBase = 790'000'000;
const WeeklyCalibrationConfig kConfig = WeeklyCalibrationConfig::defaults();

// Without a reset time a reading gives no absolute observation, and only a fall in percent or a
// long gap can separate it from its neighbours.
UsageHistorySnapshot reading(platform::Date at, std::optional<std::int64_t> weekly,
                             std::optional<platform::Date> weeklyResetAt = std::nullopt) {
  UsageHistorySnapshot s;
  s.at = at;
  s.weeklyAllPercent = weekly;
  s.weeklyResetAt = weeklyResetAt;
  return s;
}

UsageEntry entry(platform::Date at, std::int64_t units) { return UsageEntry{at, units, TokenBreakdown{units, 0, 0, 0}, {}}; }

// One unit an hour for `days` days from kBase.
std::vector<UsageEntry> hourly(double days) {
  std::vector<UsageEntry> out;
  // The end is left out, so hourly(2) has 48 entries, the last at hour 47.
  for (double t = kBase; t < kBase + days * kDay; t += kHour) out.push_back(entry(t, 1));
  return out;
}

std::vector<double> weights(const std::vector<CapObservation>& observations) {
  std::vector<double> out;
  for (const auto& o : observations) out.push_back(o.weight);
  return out;
}

TEST(WeeklyCapMathTest, NoWeeklyPercentGivesNoObservations) {
  const std::vector<UsageHistorySnapshot> snapshots = {reading(kBase + kDay, std::nullopt),
                                                       reading(kBase + 2 * kDay, std::nullopt)};
  const auto estimate = weeklyCapUnits(hourly(3), snapshots, std::nullopt, kConfig);
  EXPECT_EQ(estimate, (WeeklyCapEstimate{std::nullopt, 0, 0}));
  EXPECT_EQ(weeklyCapUnits({}, {}, std::nullopt, kConfig), (WeeklyCapEstimate{std::nullopt, 0, 0}));
}

// The step from 10 to 13 is too small to count, so 10 stays the anchor until 16 makes a rise of 6.
// The units after the anchor are 400 + 200 = 600, giving a cap of 10000 with weight 6 * 6 = 36.
// The 1000 units at the anchor's own instant are already part of its 10 percent. The readings are
// passed out of order, so they have to be sorted first.
TEST(WeeklyCapMathTest, SmallRisesAddUpAgainstTheAnchorAndTheAnchorsOwnEntryIsNotCounted) {
  const platform::Date a = kBase + kDay;
  const std::vector<UsageEntry> entries = {entry(kBase, 0), entry(a, 1000), entry(a + kHour, 400), entry(a + 3 * kHour, 200)};
  const std::vector<UsageHistorySnapshot> snapshots = {reading(a + 4 * kHour, 16), reading(a, 10), reading(a + 2 * kHour, 13)};
  const auto observations = weeklyCapObservations(entries, snapshots, kConfig);
  ASSERT_EQ(observations.size(), 1u);
  EXPECT_EQ(observations[0], (CapObservation{600.0 * 100 / 6, 36, CalibrationMode::delta, a + 2 * kHour}));
}

TEST(WeeklyCapMathTest, ABurstOfReadingsCollapsesIntoItsLast) {
  const platform::Date ten = kBase + kDay;
  const std::vector<UsageHistorySnapshot> snapshots = {reading(ten, 1), reading(ten + 30, 2), reading(ten + 50, 4),
                                                       reading(ten + kHour, 10)};
  const auto observations = weeklyCapObservations(hourly(2), snapshots, kConfig);
  ASSERT_EQ(observations.size(), 1u);
  // Only the 10:00:50 reading is left as the anchor: 6 points, not 9.
  EXPECT_EQ(observations[0].weight, 36);
  // Measured from the kept reading: ten + 1825 s, where the first reading of the burst would give
  // ten + 1800 s.
  EXPECT_EQ(observations[0].midpoint, ten + 50 + (kHour - 50) / 2);
}

TEST(WeeklyCapMathTest, WhereOneWeekEndsAndTheNextBegins) {
  const platform::Date t = kBase + kDay;
  const platform::Date reset = kBase + 2 * kDay;  // the week began before the logs: no absolute observation
  struct Case {
    const char* name;
    std::vector<UsageHistorySnapshot> snapshots;
    // A weight is the squared rise, so it reveals which reading was the anchor.
    std::vector<double> weights;
  };
  // In the first row 40 stays the anchor and 45 - 40 = 5 gives 25. In the second, 37 opens a new
  // week and 45 - 37 = 8 gives 64. The reset rows work alike: 20 - 10 gives 100 within one week,
  // and 20 - 12 gives 64 after a split.
  const std::vector<Case> cases = {
      {"a fall of two points stays in the week",
       {reading(t, 40), reading(t + kHour, 38), reading(t + 2 * kHour, 45)}, {25}},
      {"a fall of three points starts a new week",
       {reading(t, 40), reading(t + kHour, 37), reading(t + 2 * kHour, 45)}, {64}},
      {"reset times 11 hours apart stay in the week",
       {reading(t, 10, reset), reading(t + kHour, 12, reset + 11 * kHour), reading(t + 2 * kHour, 20, reset + 11 * kHour)},
       {100}},
      {"13 hours apart start a new week",
       {reading(t, 10, reset), reading(t + kHour, 12, reset + 13 * kHour), reading(t + 2 * kHour, 20, reset + 13 * kHour)},
       {64}},
      {"a missing reset time never splits",
       {reading(t, 10, reset), reading(t + kHour, 12), reading(t + 2 * kHour, 20, reset + 4 * kDay)}, {100}},
      {"readings eight days apart are different weeks", {reading(t, 10, reset), reading(t + 8 * kDay, 20, reset)}, {}},
      {"7.5 days apart are still one", {reading(t, 10), reading(t + 7.5 * kDay, 20)}, {100}},
  };
  for (const Case& c : cases) EXPECT_EQ(weights(weeklyCapObservations(hourly(10), c.snapshots, kConfig)), c.weights) << c.name;
}

TEST(WeeklyCapMathTest, AbsoluteObservationOfTheWeeksHighestReading) {
  const platform::Date weekStart = kBase + kDay;
  // The start of the week is taken as seven days before the reset, which puts it one day into the
  // logs.
  const platform::Date reset = weekStart + 7 * kDay;
  const platform::Date at = weekStart + 2 * kDay;
  const auto absolute = [&](const std::vector<UsageEntry>& entries, std::int64_t percent) {
    std::vector<CapObservation> out;
    // A single reading cannot form a rise, so only the absolute path is exercised here.
    for (const auto& o : weeklyCapObservations(entries, std::vector{reading(at, percent, reset)}, kConfig)) {
      if (o.mode == CalibrationMode::absolute) out.push_back(o);
    }
    return out;
  };
  // A reading of 9 percent is too low for an absolute observation; 10 is enough.
  EXPECT_TRUE(absolute(hourly(5), 9).empty());
  const auto found = absolute(hourly(5), 10);
  ASSERT_EQ(found.size(), 1u);
  // 48 hourly units after the week's start up to and including the reading.
  EXPECT_EQ(found[0], (CapObservation{48.0 * 100 / 10, 100, CalibrationMode::absolute, at}));
  // No units since the week began, or logs that start after it: nothing.
  EXPECT_TRUE(absolute({entry(kBase, 5)}, 10).empty());
  EXPECT_TRUE(absolute({entry(weekStart + 1, 5), entry(at, 5)}, 10).empty());

  // Delta observations still count when their anchor lies within the logs.
  const std::vector<UsageEntry> late = {entry(weekStart + kDay, 0), entry(at + kHour, 50)};
  const auto observations =
      weeklyCapObservations(late, std::vector{reading(at, 20, reset), reading(at + 2 * kHour, 30, reset)}, kConfig);
  ASSERT_EQ(observations.size(), 1u);
  EXPECT_EQ(observations[0].mode, CalibrationMode::delta);
  EXPECT_EQ(observations[0].capUnits, 500);
}

TEST(WeeklyCapMathTest, WeightedMedian) {
  const auto observe = [](std::vector<std::pair<double, double>> capsAndWeights) {
    std::vector<CapObservation> out;
    for (const auto& [cap, weight] : capsAndWeights) out.push_back({cap, weight, CalibrationMode::delta, 0});
    return out;
  };
  struct Case {
    std::vector<std::pair<double, double>> observations;
    std::optional<double> median;
  };
  // Sorted by cap, the answer is the first one whose running weight reaches half the total. Two
  // equal weights therefore give the lower cap, and 300 with weight 5 of 7 wins alone. If all
  // weights are zero the running sum says nothing, and the lower middle value by count is taken,
  // 200 of four.
  const Case cases[] = {
      {{}, std::nullopt},
      {{{100, 1}, {200, 1}}, 100},
      {{{300, 5}, {100, 1}, {200, 1}}, 300},
      {{{100, 1}, {110, 1}, {1000, 1}}, 110},
      {{{300, 0}, {100, 0}, {200, 0}, {400, 0}}, 200},
      {{{7, 1}}, 7},
  };
  for (const Case& c : cases) EXPECT_EQ(weightedMedian(observe(c.observations)), c.median);
}

// Readings a `spacing` apart rising five points each, with the given units between each pair:
// each rise observes a cap of 20 units per unit used.
struct Scenario {
  std::vector<UsageEntry> entries;
  std::vector<UsageHistorySnapshot> snapshots;
};
Scenario rising(const std::vector<std::int64_t>& units, double spacing) {
  // The entry of 0 units makes the logs reach back to the first reading; without it the first
  // anchor would lie before the logs.
  Scenario s{{entry(kBase, 0)}, {reading(kBase, 10)}};
  for (std::size_t i = 0; i < units.size(); ++i) {
    const platform::Date from = kBase + static_cast<double>(i) * spacing;
    // Halfway between two readings, so the units clearly belong to one rise.
    s.entries.push_back(entry(from + spacing / 2, units[i]));
    s.snapshots.push_back(reading(from + spacing, 15 + 5 * static_cast<std::int64_t>(i)));
  }
  return s;
}

TEST(WeeklyCapMathTest, AcceptanceTests) {
  struct Case {
    const char* name;
    Scenario scenario;
    std::optional<std::int64_t> sessionCap;
    std::optional<double> units;
  };
  // With 50 units a rise, the cap is 50 * 100 / 5 = 1000. The span is measured between midpoints,
  // so three rises 0.95 days apart cover 1.9 days and fail, while one day apart they cover 2.0 and
  // pass. Caps of 1000, 1100 and 10000 have two that agree near the median 1100; 1000, 10000 and
  // 100000 have none. An estimate of 900000 is refused under a session cap of 1000000, but an
  // equal one is accepted.
  const std::vector<Case> cases = {
      {"two observations are too few", rising({50, 50}, 3 * kDay), std::nullopt, std::nullopt},
      {"midpoints 1.9 days apart", rising({50, 50, 50}, 0.95 * kDay), std::nullopt, std::nullopt},
      {"midpoints 2.0 days apart", rising({50, 50, 50}, kDay), std::nullopt, 1000},
      {"one outlier of three is outvoted", rising({50, 55, 500}, kDay), std::nullopt, 1100},
      {"no majority agrees", rising({50, 500, 5000}, kDay), std::nullopt, std::nullopt},
      {"below the session cap", rising({45'000, 45'000, 45'000}, kDay), 1'000'000, std::nullopt},
      {"equal to the session cap", rising({50'000, 50'000, 50'000}, kDay), 1'000'000, 1'000'000},
      {"a session cap of 0 is no test", rising({45'000, 45'000, 45'000}, kDay), 0, 900'000},
  };
  for (const Case& c : cases) {
    const auto estimate = weeklyCapUnits(c.scenario.entries, c.scenario.snapshots, c.sessionCap, kConfig);
    EXPECT_EQ(estimate.units, c.units) << c.name;
  }
  const auto spread = weeklyCapUnits(rising({50, 50, 50}, 0.95 * kDay).entries,
                                     rising({50, 50, 50}, 0.95 * kDay).snapshots, std::nullopt, kConfig);
  // A refused estimate still reports its count and span, so a caller can tell how much evidence
  // there was.
  EXPECT_EQ(spread.observationCount, 3);
  EXPECT_DOUBLE_EQ(spread.spanDays, 1.9);
}

}  // namespace
