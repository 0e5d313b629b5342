#include "usage/UsageBreakdownMath.h"

#include "platform/Calendar.h"
#include "usage/SharedUsageEntries.h"
#include "usage/UsageNumberFormat.h"

#include <gtest/gtest.h>
#include <limits>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <map>
#include <random>
#include <string>
#include <vector>

using namespace usage;
using namespace usage::UsageBreakdownMath;

namespace {

platform::Date utc(int year, int month, int day, int hour, int minute = 0) {
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  return platform::dateFromUnixTime(static_cast<double>(::timegm(&tm)));
}

UsageEntry entry(platform::Date at, TokenBreakdown tokens, std::optional<std::string> model = std::nullopt) {
  return UsageEntry{at, 0, tokens, std::move(model)};
}

std::vector<platform::Date> starts(const UsageBreakdown& breakdown) {
  std::vector<platform::Date> out;
  for (const auto& day : breakdown.byDay) out.push_back(day.dayStart);
  return out;
}

const platform::Calendar kUTC("UTC");
const platform::Date kNow = utc(2025, 3, 12, 14, 20);

TEST(UsageBreakdownMathTest, BarsPerRange) {
  struct Case {
    UsageRange range;
    std::size_t bars;
    platform::Date first;
    platform::Date last;
  };
  const Case cases[] = {
      {UsageRange::day, 25, utc(2025, 3, 11, 14), utc(2025, 3, 12, 14)},
      {UsageRange::twoDays, 17, utc(2025, 3, 10, 12), utc(2025, 3, 12, 12)},
      {UsageRange::threeDays, 13, utc(2025, 3, 9, 12), utc(2025, 3, 12, 12)},
      {UsageRange::fiveDays, 11, utc(2025, 3, 7, 12), utc(2025, 3, 12, 12)},
      {UsageRange::week, 8, utc(2025, 3, 5, 0), utc(2025, 3, 12, 0)},
      {UsageRange::month, 31, utc(2025, 2, 10, 0), utc(2025, 3, 12, 0)},
  };
  for (const Case& c : cases) {
    const auto breakdown = usageBreakdown({}, kNow, rangeWindow(c.range), rangeBucket(c.range), kUTC);
    ASSERT_EQ(breakdown.byDay.size(), c.bars) << rangeLabel(c.range);
    EXPECT_EQ(breakdown.byDay.front().dayStart, c.first) << rangeLabel(c.range);
    EXPECT_EQ(breakdown.byDay.back().dayStart, c.last) << rangeLabel(c.range);
  }
}

TEST(UsageBreakdownMathTest, BucketsFollowTheUsersTimeZone) {
  // 2024-03-10: New York moves its clocks forward, so that day is 23 hours long.
  const platform::Calendar newYork("America/New_York");
  const platform::Date now = utc(2024, 3, 12, 18);  // 14:00 EDT
  const auto week = usageBreakdown({}, now, rangeWindow(UsageRange::week), rangeBucket(UsageRange::week), newYork);
  const auto bars = starts(week);
  ASSERT_EQ(bars.size(), 8u);
  EXPECT_EQ(bars[0], utc(2024, 3, 5, 5));   // midnight EST
  EXPECT_EQ(bars[5], utc(2024, 3, 10, 5));
  EXPECT_EQ(bars[6], utc(2024, 3, 11, 4));  // midnight EDT
  EXPECT_EQ(bars[7], utc(2024, 3, 12, 4));

  // Six-hour bars align to local hours 0, 6, 12 and 18; 09:10 in India (UTC+5:30) lies in the
  // bar from 06:00, which is 00:30 UTC.
  const platform::Calendar india("Asia/Kolkata");
  const platform::Date morning = utc(2025, 3, 12, 3, 40);
  const auto six = usageBreakdown(std::vector<UsageEntry>{entry(morning, {1, 0, 0, 0})}, morning, 0, UsageBucket::hours(6), india);
  ASSERT_EQ(six.byDay.size(), 1u);
  EXPECT_EQ(six.byDay[0].dayStart, utc(2025, 3, 12, 0, 30));
  const auto twelve = usageBreakdown({}, utc(2025, 3, 12, 9, 10), 0, UsageBucket::hours(12), kUTC);
  EXPECT_EQ(starts(twelve), std::vector<platform::Date>{utc(2025, 3, 12, 0)});
}

// The breakdown as the calendar gives it entry by entry: every entry's bucket start asked of
// the calendar, and a bar counting the entries whose bucket start is exactly its own.
UsageBreakdown entryByEntry(const std::vector<UsageEntry>& entries, platform::Date now, double window, UsageBucket bucket,
                            const platform::Calendar& calendar) {
  const auto bucketStart = [&](platform::Date date) {
    if (bucket.kind == UsageBucket::Kind::calendarDay) return calendar.startOfDay(date).value_or(date);
    const platform::Date hourStart = calendar.startOfHour(date).value_or(date);
    const auto hour = calendar.hourOfDay(hourStart);
    if (bucket.hourCount <= 1 || !hour) return hourStart;
    return calendar.addingHours(hourStart, -(*hour % bucket.hourCount)).value_or(hourStart);
  };
  UsageBreakdown out = usageBreakdown({}, now, window, bucket, calendar);
  std::map<platform::Date, TokenBreakdown> byBucket;
  for (const UsageEntry& e : entries) {
    if (!(e.timestamp >= now - window && e.timestamp <= now)) continue;
    ++out.messageCount;
    out.total += e.tokens;
    byBucket[bucketStart(e.timestamp)] += e.tokens;
  }
  for (auto& bar : out.byDay) bar.tokens = byBucket.contains(bar.dayStart) ? byBucket[bar.dayStart] : TokenBreakdown{};
  return out;
}

TEST(UsageBreakdownMathTest, ClockChangesInsideTheRange) {
  // The week holds New York's 23-hour day (2024-03-10): its last minute is still its own bar,
  // and the next day's bar starts at midnight EDT.
  const platform::Calendar newYork("America/New_York");
  const platform::Date now = utc(2024, 3, 12, 18);
  const std::vector<UsageEntry> spring = {
      entry(utc(2024, 3, 10, 6, 59), {1, 0, 0, 0}),   // 01:59 EST
      entry(utc(2024, 3, 10, 7, 0), {2, 0, 0, 0}),    // 03:00 EDT
      entry(utc(2024, 3, 11, 3, 59), {4, 0, 0, 0}),   // 23:59 EDT
      entry(utc(2024, 3, 11, 4, 0), {8, 0, 0, 0}),    // midnight EDT
  };
  const auto week = usageBreakdown(spring, now, rangeWindow(UsageRange::week), rangeBucket(UsageRange::week), newYork);
  ASSERT_EQ(week.byDay.size(), 8u);
  EXPECT_EQ(week.byDay[5], (UsageDayTotal{utc(2024, 3, 10, 5), {7, 0, 0, 0}}));
  EXPECT_EQ(week.byDay[6], (UsageDayTotal{utc(2024, 3, 11, 4), {8, 0, 0, 0}}));

  // Hourly bars across the autumn change: the repeated hour 01:00 is two bars, one an hour
  // after the other.
  const platform::Date autumn = utc(2024, 11, 3, 12);  // 07:00 EST
  const std::vector<UsageEntry> repeated = {
      entry(utc(2024, 11, 3, 5, 30), {1, 0, 0, 0}),  // 01:30 EDT
      entry(utc(2024, 11, 3, 6, 30), {2, 0, 0, 0}),  // 01:30 EST
  };
  const auto day = usageBreakdown(repeated, autumn, rangeWindow(UsageRange::day), rangeBucket(UsageRange::day), newYork);
  const auto at = [&](platform::Date start) {
    const auto found = std::find_if(day.byDay.begin(), day.byDay.end(), [&](const auto& bar) { return bar.dayStart == start; });
    return found == day.byDay.end() ? std::optional<TokenBreakdown>() : found->tokens;
  };
  EXPECT_EQ(at(utc(2024, 11, 3, 5)), (TokenBreakdown{1, 0, 0, 0}));
  EXPECT_EQ(at(utc(2024, 11, 3, 6)), (TokenBreakdown{2, 0, 0, 0}));
}

TEST(UsageBreakdownMathTest, BarsMatchTheCalendarEntryByEntry) {
  // Ranges over clock changes: whole hours (New York, both ways), half an hour (Lord Howe
  // Island), changes at 00:01 that step back across midnight (St John's, 2010), none at a
  // half-hour offset (Kolkata), and an unknown zone.
  struct Zone {
    const char* id;
    platform::Date now;
  };
  const Zone zones[] = {
      {"America/New_York", utc(2024, 3, 12, 18)},   {"America/New_York", utc(2024, 11, 5, 3, 17)},
      {"Australia/Lord_Howe", utc(2024, 4, 9, 1)},   {"Australia/Lord_Howe", utc(2024, 10, 8, 13, 45)},
      {"America/St_Johns", utc(2010, 11, 9, 2, 30)}, {"America/St_Johns", utc(2010, 3, 16, 22)},
      {"Asia/Kolkata", utc(2025, 3, 12, 3, 40)},     {"Nowhere/Unknown", utc(2025, 3, 12, 3, 40)},
  };
  std::mt19937_64 random(7);
  for (const Zone& zone : zones) {
    const platform::Calendar calendar(zone.id);
    for (const UsageRange range : kAllUsageRanges) {
      const double window = rangeWindow(range);
      std::vector<UsageEntry> entries;
      // Shuffled times across the range and a little beyond, some on whole minutes.
      for (int i = 0; i < 400; ++i) {
        double at = zone.now - window * 1.05 + std::uniform_real_distribution<double>(0, window * 1.1)(random);
        if (i % 3 == 0) at = std::floor(at / 60) * 60;
        entries.push_back(entry(at, {1, static_cast<std::int64_t>(i), 0, 0}));
      }
      // The same again in time order, as the log walk mostly hands them out.
      std::vector<UsageEntry> sorted = entries;
      std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.timestamp < b.timestamp; });
      entries.insert(entries.end(), sorted.begin(), sorted.end());
      entries.push_back(entry(zone.now - window, {0, 0, 1, 0}));
      entries.push_back(entry(zone.now, {0, 0, 0, 1}));
      for (const UsageBucket bucket : {rangeBucket(range), UsageBucket::hours(2), UsageBucket::calendarDay()}) {
        const auto fast = usageBreakdown(entries, zone.now, window, bucket, calendar);
        const auto slow = entryByEntry(entries, zone.now, window, bucket, calendar);
        EXPECT_EQ(fast.byDay, slow.byDay) << zone.id << " " << rangeLabel(range) << " hours " << bucket.hourCount;
        EXPECT_EQ(fast.total, slow.total) << zone.id << " " << rangeLabel(range);
        EXPECT_EQ(fast.messageCount, slow.messageCount) << zone.id << " " << rangeLabel(range);
      }
    }
  }
}

// A walk's packed entries are summed a run at a time where a run lies in one bar; the sums must
// be those of the same entries summed one by one, wherever the range and the bars cut the runs.
TEST(UsageBreakdownMathTest, APackedWalkSumsAsItsEntriesDo) {
  const ModelName models[] = {"claude-opus-4-1", "claude-sonnet-4-5", "claude-sonnet-4-5-20250929", std::nullopt};
  std::mt19937_64 random(5);
  const auto count = [&](int n) { return static_cast<std::int64_t>(random() % static_cast<unsigned>(n)); };
  // Forty days of entries in time order, dense enough that runs cross hours, days and the change
  // of clocks in New York; some lines counted more than once, as merged entries are.
  std::vector<UsageEntry> plain;
  const platform::Date from = utc(2024, 10, 10, 0);
  for (platform::Date at = from; at < from + 40 * 86400.0; at += 20 + count(100)) {
    UsageEntry e = entry(at, {count(900), count(300), count(50), count(5000)}, std::nullopt);
    e.model = models[count(4)];
    e.lines = 1 + count(3);
    plain.push_back(e);
  }
  std::vector<UsageEntry> withNegative = plain;
  withNegative[plain.size() / 2].tokens.output = -7;  // a damaged line: every run walked entry by entry
  const platform::Calendar zones[] = {platform::Calendar("America/New_York"), platform::Calendar("Asia/Kolkata")};
  for (const auto* entries : {&plain, &withNegative}) {
    const SharedUsageEntries walk(*entries);
    ASSERT_GT(walk.summary()->runs.size(), 3u);
    for (const platform::Calendar& calendar : zones) {
      for (const platform::Date now : {from + 39.5 * 86400.0 + 1234.5, utc(2024, 11, 4, 7, 13), from + 3 * 86400.0}) {
        for (const UsageRange range : kAllUsageRanges) {
          for (const UsageBucket bucket : {rangeBucket(range), UsageBucket::calendarDay()}) {
            EXPECT_EQ(usageBreakdown(walk, now, rangeWindow(range), bucket, calendar),
                      usageBreakdown(*entries, now, rangeWindow(range), bucket, calendar))
                << calendar.timeZoneIdentifier() << " " << rangeLabel(range) << " " << now;
          }
        }
      }
    }
  }
}

TEST(UsageBreakdownMathTest, SumsInRangeByModelAndBar) {
  const double window = rangeWindow(UsageRange::twoDays);
  const std::vector<UsageEntry> entries = {
      entry(kNow - window, {1, 2, 3, 4}, "claude-opus-4-1-20250805"),  // exactly at the start
      entry(kNow, {10, 0, 0, 0}, "claude-haiku-4-5"),                  // exactly now
      entry(kNow - window - 1, {1000, 0, 0, 0}, "claude-opus-4-1"),     // too early
      entry(kNow + 1, {1000, 0, 0, 0}, "claude-opus-4-1"),              // too late
      entry(utc(2025, 3, 11, 14, 20), {0, 0, 0, 100}),
  };
  const auto breakdown = usageBreakdown(entries, kNow, window, rangeBucket(UsageRange::twoDays), kUTC);
  EXPECT_EQ(breakdown.rangeStart, kNow - window);
  EXPECT_EQ(breakdown.rangeEnd, kNow);
  EXPECT_EQ(breakdown.messageCount, 3);
  EXPECT_EQ(breakdown.total, (TokenBreakdown{11, 2, 3, 104}));
  // Equal totals (10 each) are ordered by label.
  EXPECT_EQ(breakdown.byModel, (std::vector<UsageModelTotal>{{"Other", {0, 0, 0, 100}},
                                                             {"Haiku 4.5", {10, 0, 0, 0}},
                                                             {"Opus 4.1", {1, 2, 3, 4}}}));
  // 14:20 falls in the bar from 12:00.
  EXPECT_EQ(breakdown.byDay.front().tokens, (TokenBreakdown{1, 2, 3, 4}));
  EXPECT_EQ(breakdown.byDay[8].dayStart, utc(2025, 3, 11, 12));
  EXPECT_EQ(breakdown.byDay[8].tokens, (TokenBreakdown{0, 0, 0, 100}));
  EXPECT_EQ(breakdown.byDay.back().tokens, (TokenBreakdown{10, 0, 0, 0}));

  const auto display = breakdownDisplay(breakdown, UsageRange::twoDays, [](platform::Date d) {
    return std::to_string(static_cast<long long>(d));
  });
  EXPECT_EQ(display.rangeLabel, "Last 2 Days");
  EXPECT_EQ(display.selectedIndex, 1);
  EXPECT_EQ(display.totalText, "120 Tokens");
  EXPECT_FALSE(display.isEmpty);
  EXPECT_EQ(display.cacheText, "107");
  ASSERT_EQ(display.models.size(), 3u);
  EXPECT_EQ(display.models[0], (UsageBreakdownModelRow{"Other", "100", 1.0}));
  EXPECT_EQ(display.models[1].fraction, 0.1);
  EXPECT_EQ(display.days[8], (UsageBreakdownDayBar{std::to_string(static_cast<long long>(utc(2025, 3, 11, 12))), "100",
                                                   1.0, false}));
  EXPECT_TRUE(display.days[1].isEmpty);
  EXPECT_EQ(display.ring.cacheFraction, 107.0 / 120.0);
}

TEST(UsageBreakdownMathTest, AnEmptyRangeStillListsItsBars) {
  const auto breakdown = usageBreakdown({}, kNow, rangeWindow(UsageRange::day), rangeBucket(UsageRange::day), kUTC);
  EXPECT_EQ(breakdown.total, TokenBreakdown{});
  EXPECT_TRUE(breakdown.byModel.empty());
  EXPECT_EQ(breakdown.messageCount, 0);
  const auto display = breakdownDisplay(breakdown, UsageRange::day, [](platform::Date) { return std::string("h"); });
  EXPECT_EQ(display.totalText, "0 Tokens");
  EXPECT_TRUE(display.isEmpty);
  EXPECT_TRUE(display.models.empty());
  ASSERT_EQ(display.days.size(), 25u);
  for (const auto& bar : display.days) EXPECT_EQ(bar, (UsageBreakdownDayBar{"h", "0", 0.0, true}));
  EXPECT_EQ(display.ring, (UsageRingModel{0, 0, 0, "0", "0", "0", true}));
}

TEST(UsageBreakdownMathTest, RingSharesAndSaturatingSums) {
  EXPECT_EQ(usageRingModel({1, 1, 1, 1}), (UsageRingModel{0.25, 0.25, 0.5, "1", "1", "2", false}));
  const std::int64_t huge = std::numeric_limits<std::int64_t>::max();
  const auto ring = usageRingModel({huge, huge, 0, 0});
  EXPECT_FALSE(ring.isEmpty);
  EXPECT_EQ(ring.cacheFraction, 0);
}

TEST(UsageBreakdownMathTest, ModelLabels) {
  const std::pair<std::optional<std::string>, std::string> cases[] = {
      {std::nullopt, "Other"},
      {"", "Other"},
      {"   ", "Other"},
      {" \t ", "Other"},
      {"\n", "\n"},
      {"gpt-5", "gpt-5"},
      {"claude-opus-4-1-20250805", "Opus 4.1"},
      {"big-sonnet-4-5-beta", "Sonnet 4.5"},
      {"X-Opus-4-1", "Opus 4.1"},
      {"old-haiku-20240101", "Haiku 20240101"},
      {"sonnet-4-20240101", "Sonnet 4.20240101"},
      {"my-opus", "Opus"},
      {"claude-fable-2", "Fable 2"},
      // The family is the first word found in family order; the numbers come from the pattern.
      {"sonnet-3 opus", "Opus 3"},
      {"opus-x haiku-4-5", "Opus 4.5"},
  };
  for (const auto& [model, label] : cases) EXPECT_EQ(claudeModelLabel(model), label) << model.value_or("<none>");
}

TEST(UsageBreakdownMathTest, RangesAndTokenTexts) {
  EXPECT_EQ(usageRange(3), UsageRange::month);
  EXPECT_EQ(usageRange(6), std::nullopt);
  EXPECT_EQ(usageRange(-1), std::nullopt);
  for (std::size_t i = 0; i < kAllUsageRanges.size(); ++i) EXPECT_EQ(rawValue(kAllUsageRanges[i]), static_cast<int>(i));

  const std::pair<std::int64_t, const char*> texts[] = {
      {0, "0"},          {999, "999"},         {1000, "1k"},          {1999, "1k"},
      {999'999, "999k"}, {1'000'000, "1.0M"}, {12'345'678, "12.3M"}, {-5, "-5"},
  };
  for (const auto& [count, text] : texts) EXPECT_EQ(formatTokens(count), text) << count;
}

TEST(UsageBreakdownMathTest, BadgeHoursTexts) {
  const std::pair<double, const char*> texts[] = {
      {0, "<1h"},          {3'599.9, "<1h"},       {-120, "<1h"},   {3'600, "1h"},
      {86'399, "23h"},     {86'400, "1d 0h"},      {90'000, "1d 1h"}, {200'000, "2d 7h"},
      {std::numeric_limits<double>::quiet_NaN(), "<1h"}, {-std::numeric_limits<double>::infinity(), "<1h"},
      {1e30, "106751991167300d 15h"},
  };
  for (const auto& [seconds, text] : texts) EXPECT_EQ(formatBadgeHours(seconds), text) << seconds;
}

}  // namespace
