#include "usage/ClaudeResetMath.h"

#include <cstdlib>
#include <ctime>
#include <gtest/gtest.h>

using namespace usage;
using ClaudeResetMath::claudeResetDate;
using ClaudeResetMath::claudeWeeklyResetDate;
using ClaudeResetMath::steadyClaudeWeekly;

namespace {

// A UTC wall-clock time as a Date.
platform::Date utc(int year, int month, int day, int hour, int minute = 0) {
  std::tm civil{};
  civil.tm_year = year - 1900;
  civil.tm_mon = month - 1;
  civil.tm_mday = day;
  civil.tm_hour = hour;
  civil.tm_min = minute;
  return platform::dateFromUnixTime(static_cast<double>(::timegm(&civil)));
}

class ScopedZone {
 public:
  explicit ScopedZone(const char* zone) {
    if (const char* old = std::getenv("TZ")) saved_ = old;
    ::setenv("TZ", zone, 1);
  }
  ~ScopedZone() {
    if (saved_) {
      ::setenv("TZ", saved_->c_str(), 1);
    } else {
      ::unsetenv("TZ");
    }
  }

 private:
  std::optional<std::string> saved_;
};

TEST(ClaudeResetDate, ClockTimesInTheirZone) {
  ScopedZone zone("Asia/Tokyo");
  struct Case {
    const char* text;
    platform::Date now;
    std::optional<platform::Date> expected;
  };
  const Case cases[] = {
      // 18:00 in Berlin (summer time): 17:00 has passed, so tomorrow's.
      {"Resets 5pm (Europe/Berlin)", utc(2024, 6, 10, 16), utc(2024, 6, 11, 15)},
      {"Resets 5pm (Europe/Berlin)", utc(2024, 6, 10, 14), utc(2024, 6, 10, 15)},
      // One day later is a calendar day: across the change to summer time it is 23 hours.
      {"Resets 10am (Europe/Berlin)", utc(2024, 3, 30, 11), utc(2024, 3, 31, 8)},
      // No zone named: the current one (Tokyo, UTC+9).
      {"Resets 5:30pm", utc(2024, 6, 10, 0), utc(2024, 6, 10, 8, 30)},
      {"Resets 5:30pm (Not/AZone)", utc(2024, 6, 10, 0), utc(2024, 6, 10, 8, 30)},
      {"resets 9AM (UTC)", utc(2024, 6, 10, 10), utc(2024, 6, 11, 9)},
      {"Resets soon", utc(2024, 6, 10, 10), std::nullopt},
      {"", utc(2024, 6, 10, 10), std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(claudeResetDate(c.text, c.now), c.expected) << c.text;
}

TEST(ClaudeResetDate, RelativeTimesComeFirst) {
  const platform::Date now = utc(2024, 6, 10, 10);
  const std::pair<const char*, std::optional<double>> cases[] = {
      {"Resets in 2h 30m", 9000},
      {"Resets in 3d", 3 * 86400},
      {"Resets in 1d 2h 5m (Europe/Berlin)", 86400 + 7200 + 300},
      {"Resets in 45ms", std::nullopt},
      {"Resets in 0m", std::nullopt},
      {"Resets in 99999999999999999999999d", 1.0e9 * 86400},
  };
  for (const auto& [text, seconds] : cases) {
    const auto date = claudeResetDate(text, now);
    if (!seconds) {
      EXPECT_EQ(date, std::nullopt) << text;
      continue;
    }
    ASSERT_TRUE(date) << text;
    EXPECT_DOUBLE_EQ(*date - now, *seconds) << text;
  }
}

TEST(ClaudeWeeklyResetDate, MonthDayTimesNearNow) {
  ScopedZone zone("America/Los_Angeles");
  struct Case {
    const char* text;
    platform::Date now;
    std::optional<platform::Date> expected;
  };
  const Case cases[] = {
      // Across the year end: next year's 2 January.
      {"Resets Jan 2 at 9am (UTC)", utc(2024, 12, 30, 12), utc(2025, 1, 2, 9)},
      // Too far back for this year, next year and last year alike.
      {"Resets Jan 2 at 9am (UTC)", utc(2025, 1, 10, 12), std::nullopt},
      // Last year's December from early January.
      {"Resets Dec 31 at 11pm (UTC)", utc(2025, 1, 1, 8), utc(2024, 12, 31, 23)},
      {"Resets Oct 5 at 9:59am (America/New_York)", utc(2024, 10, 1, 0), utc(2024, 10, 5, 13, 59)},
      {"Resets October 5 at 9:59 am (UTC)", utc(2024, 10, 1, 0), utc(2024, 10, 5, 9, 59)},
      {"Resets Oct 5 9:59am (UTC)", utc(2024, 10, 1, 0), utc(2024, 10, 5, 9, 59)},
      {"Resets Oct 5 at 10am", utc(2024, 10, 1, 0), utc(2024, 10, 5, 17)},
      // The last parenthesised zone that is real wins.
      {"(UTC) Resets Oct 5 at 10am (nonsense)", utc(2024, 10, 1, 0), utc(2024, 10, 5, 10)},
      {"(bogus) Resets Oct 5 at 10am (Asia/Tokyo)", utc(2024, 10, 1, 0), utc(2024, 10, 5, 1)},
      // The window: one day back to eight days ahead, both ends included.
      {"Resets Sep 30 at 10am (UTC)", utc(2024, 10, 1, 10), utc(2024, 9, 30, 10)},
      {"Resets Sep 30 at 9:59am (UTC)", utc(2024, 10, 1, 10), std::nullopt},
      {"Resets Oct 9 at 10am (UTC)", utc(2024, 10, 1, 10), utc(2024, 10, 9, 10)},
      {"Resets Oct 9 at 10:01am (UTC)", utc(2024, 10, 1, 10), std::nullopt},
      // 29 February is read in a leap year, and is no date in a common one.
      {"Resets Feb 29 at 9am (UTC)", utc(2028, 2, 27, 12), utc(2028, 2, 29, 9)},
      {"Resets Feb 29 at 9am (UTC)", utc(2027, 2, 27, 12), std::nullopt},
      {"Resets February 29 at 11:30 pm (America/New_York)", utc(2028, 2, 28, 0), utc(2028, 3, 1, 4, 30)},
      {"Resets Feb 30 at 9am (UTC)", utc(2028, 2, 27, 12), std::nullopt},
      {"Resets Apr 31 at 9am (UTC)", utc(2028, 4, 27, 12), std::nullopt},
      // A wall time the clocks skip is read as the calendar moves it: 2:30 on 10 March 2024 in
      // New York is 3:30 summer time, 07:30 UTC.
      {"Resets Mar 10 at 2:30am (America/New_York)", utc(2024, 3, 8, 12), utc(2024, 3, 10, 7, 30)},
      // The fields are read apart from any year's clock changes: 2:30 on 26 March is skipped in
      // Berlin in some years (2000 among them) but not in 2027.
      {"Resets Mar 26 at 2:30am (Europe/Berlin)", utc(2027, 3, 22, 12), utc(2027, 3, 26, 1, 30)},
      {"Resets in 4d 3h", utc(2024, 10, 1, 10), utc(2024, 10, 5, 13)},
      {"Resets someday", utc(2024, 10, 1, 10), std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(claudeWeeklyResetDate(c.text, c.now), c.expected) << c.text;
}

ClaudeView live(std::optional<std::string> weeklyResets, std::optional<int> weeklyAll, platform::Date capturedAt) {
  ClaudeView view;
  view.weeklyResets = std::move(weeklyResets);
  view.weeklyAllPercent = weeklyAll;
  view.capturedAt = capturedAt;
  view.planLabel = "Max";
  return view;
}

TEST(SteadyClaudeWeekly, KeepsThePreviousResetWhileBothNameTheSameMoment) {
  const platform::Date now = utc(2024, 10, 1, 12);
  ClaudeView previous = live("Resets Oct 5 at 9:59am (UTC)", 40, now - 600);
  previous.weeklyOpusPercent = 10;
  previous.weeklySonnetPercent = 20;
  previous.weeklyFablePercent = 30;

  // A minute apart: the previous text stays; the new figures stay too.
  auto steady = steadyClaudeWeekly(live("Resets Oct 5 at 10am (UTC)", 41, now), previous, now);
  EXPECT_EQ(steady.weeklyResets, "Resets Oct 5 at 9:59am (UTC)");
  EXPECT_EQ(steady.weeklyAllPercent, 41);
  EXPECT_EQ(steady.weeklyOpusPercent, std::nullopt);

  // Three hours apart: the new reading keeps its own.
  steady = steadyClaudeWeekly(live("Resets Oct 5 at 1pm (UTC)", 41, now), previous, now);
  EXPECT_EQ(steady.weeklyResets, "Resets Oct 5 at 1pm (UTC)");

  // No weekly text now: the previous text and, with no weekly figure, the previous figures.
  ClaudeView bare = live(std::nullopt, std::nullopt, now);
  bare.weeklySonnetPercent = 5;
  steady = steadyClaudeWeekly(bare, previous, now);
  EXPECT_EQ(steady.weeklyResets, "Resets Oct 5 at 9:59am (UTC)");
  EXPECT_EQ(steady.weeklyAllPercent, 40);
  EXPECT_EQ(steady.weeklyOpusPercent, 10);
  EXPECT_EQ(steady.weeklySonnetPercent, 5);
  EXPECT_EQ(steady.weeklyFablePercent, 30);
  EXPECT_EQ(steady.planLabel, "Max");

  // A new text that names no date cannot be compared: it stays.
  steady = steadyClaudeWeekly(live("Resets whenever", 41, now), previous, now);
  EXPECT_EQ(steady.weeklyResets, "Resets whenever");
}

TEST(SteadyClaudeWeekly, LeavesTheNewReadingAloneWithoutAPreviousResetAhead) {
  const platform::Date now = utc(2024, 10, 1, 12);
  const ClaudeView current = live("Resets Oct 5 at 10am (UTC)", 41, now);
  EXPECT_EQ(steadyClaudeWeekly(current, std::nullopt, now).weeklyResets, current.weeklyResets);
  EXPECT_EQ(steadyClaudeWeekly(current, live(std::nullopt, 40, now), now).weeklyResets, current.weeklyResets);
  // The previous reset has already passed.
  const ClaudeView passed = live("Resets Oct 1 at 11am (UTC)", 40, now - 7200);
  EXPECT_EQ(steadyClaudeWeekly(live(std::nullopt, std::nullopt, now), passed, now).weeklyResets, std::nullopt);
  // Without a capture time the previous text is read against now.
  ClaudeView undated = live("Resets Oct 5 at 10am (UTC)", 40, now);
  undated.capturedAt.reset();
  EXPECT_EQ(steadyClaudeWeekly(live(std::nullopt, std::nullopt, now), undated, now).weeklyResets,
            "Resets Oct 5 at 10am (UTC)");
}

}  // namespace
