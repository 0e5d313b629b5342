#include "platform/Calendar.h"

#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>
#include <limits>

namespace {

using platform::Calendar;
using platform::dateFromUnixTime;

// 2024-03-10 is the day New York moves its clocks forward.
constexpr double kMarch10Noon = 1710086400.0;  // 2024-03-10 16:00 UTC = 12:00 in New York

TEST(CalendarTest, StartOfDayFollowsTheZone) {
  EXPECT_EQ(Calendar("UTC").startOfDay(dateFromUnixTime(kMarch10Noon)), dateFromUnixTime(1710028800.0));
  // Midnight in New York on that day is 05:00 UTC, before the clocks change.
  EXPECT_EQ(Calendar("America/New_York").startOfDay(dateFromUnixTime(kMarch10Noon)), dateFromUnixTime(1710046800.0));
}

TEST(CalendarTest, CountsCalendarDaysNotSpansOf24Hours) {
  const Calendar newYork("America/New_York");
  const double lateOnMarch9 = 1710043200.0;   // 2024-03-09 23:00 in New York
  const double earlyOnMarch11 = 1710133200.0; // 2024-03-11 01:00 in New York
  EXPECT_EQ(newYork.daysBetween(dateFromUnixTime(lateOnMarch9), dateFromUnixTime(earlyOnMarch11)), 2);
  EXPECT_EQ(newYork.daysBetween(dateFromUnixTime(earlyOnMarch11), dateFromUnixTime(lateOnMarch9)), -2);
  EXPECT_EQ(newYork.daysBetween(dateFromUnixTime(kMarch10Noon), dateFromUnixTime(kMarch10Noon + 3600)), 0);
}

TEST(CalendarTest, YearFollowsTheZone) {
  const double newYearUTC = 1704067200.0;  // 2024-01-01 00:00 UTC = 2023-12-31 19:00 in New York
  EXPECT_EQ(Calendar("UTC").year(dateFromUnixTime(newYearUTC)), 2024);
  EXPECT_EQ(Calendar("America/New_York").year(dateFromUnixTime(newYearUTC)), 2023);
  EXPECT_FALSE(Calendar("UTC").year(std::numeric_limits<double>::quiet_NaN()).has_value());
}

// The system's year is the year of the era: the years before Christ count up from 1 going back,
// so 1 BC and AD 1 are both 1 (their eras 0 and 1), and 2 BC is 2; there is no year 0.
TEST(CalendarTest, YearIsTheYearOfItsEra) {
  const Calendar utc("UTC");
  const double ad1 = -62135596800.0;  // 0001-01-01 00:00 UTC, proleptic Gregorian
  const double day = 86400.0;
  struct Case {
    double unixTime;
    int year, era;
  };
  for (const Case& c : {Case{ad1 + 200 * day, 1, 1}, Case{ad1 - 200 * day, 1, 0}, Case{ad1 - 600 * day, 2, 0}}) {
    EXPECT_EQ(utc.year(dateFromUnixTime(c.unixTime)), c.year) << c.unixTime;
    EXPECT_EQ(utc.components(dateFromUnixTime(c.unixTime))->era, c.era) << c.unixTime;
  }
}

TEST(CalendarTest, DatesItCannotPlaceGiveNothing) {
  const Calendar utc("UTC");
  EXPECT_FALSE(utc.startOfDay(std::numeric_limits<double>::quiet_NaN()).has_value());
  EXPECT_FALSE(utc.daysBetween(0, std::numeric_limits<double>::infinity()).has_value());
  EXPECT_FALSE(utc.daysBetween(0, 1e300).has_value());
}

TEST(CalendarTest, HoursFollowTheZone) {
  const Calendar india("Asia/Kolkata");  // UTC+5:30
  const double ten40 = 1741754400.0;     // 2025-03-12 04:40 UTC = 10:10 in India
  EXPECT_EQ(india.startOfHour(dateFromUnixTime(ten40 + 0.25)), dateFromUnixTime(ten40 - 600));
  EXPECT_EQ(india.hourOfDay(dateFromUnixTime(ten40)), 10);
  EXPECT_EQ(Calendar("UTC").startOfHour(dateFromUnixTime(ten40)), dateFromUnixTime(ten40 - 2400));
  EXPECT_EQ(Calendar("UTC").hourOfDay(dateFromUnixTime(ten40)), 4);
}

TEST(CalendarTest, AddingDaysKeepsTheClockAndAddingHoursCountsElapsedTime) {
  const Calendar newYork("America/New_York");
  const double midnightMarch10 = 1710046800.0;  // 00:00 EST, the day the clocks go forward
  EXPECT_EQ(newYork.addingDays(dateFromUnixTime(midnightMarch10), 1), dateFromUnixTime(midnightMarch10 + 23 * 3600));
  EXPECT_EQ(newYork.addingDays(dateFromUnixTime(midnightMarch10 + 23 * 3600), -1), dateFromUnixTime(midnightMarch10));
  EXPECT_EQ(newYork.addingHours(dateFromUnixTime(midnightMarch10), 3), dateFromUnixTime(midnightMarch10 + 3 * 3600));
  EXPECT_EQ(newYork.hourOfDay(dateFromUnixTime(midnightMarch10 + 3 * 3600)), 4);
}

TEST(CalendarTest, HourQuestionsAboutDatesItCannotPlaceGiveNothing) {
  const Calendar utc("UTC");
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_FALSE(utc.startOfHour(nan).has_value());
  EXPECT_FALSE(utc.hourOfDay(1e300).has_value());
  EXPECT_FALSE(utc.addingDays(nan, 1).has_value());
  EXPECT_FALSE(utc.addingHours(1e13, 1).has_value());
}

}  // namespace

TEST(CalendarTest, SettingATimeFollowsTheClockOnTheDayItChanges) {
  // 2026-03-29: Berlin moves from 02:00 (UTC+1) to 03:00 (UTC+2).
  const Calendar berlin("Europe/Berlin");
  const auto noonUTC = dateFromUnixTime(1774785600.0);  // 2026-03-29 12:00 UTC, 14:00 in Berlin
  struct Case {
    int hour;
    int minute;
    double unixTime;
  };
  for (const auto& [hour, minute, unixTime] : {
           Case{22, 0, 1774814400.0},  // 20:00 UTC
           Case{7, 0, 1774760400.0},   // 05:00 UTC
           Case{0, 0, 1774738800.0},   // 2026-03-28 23:00 UTC
           Case{2, 30, 1774746000.0},  // skipped: the next time that exists, 03:00, 01:00 UTC
       }) {
    EXPECT_EQ(berlin.settingTime(noonUTC, hour, minute), dateFromUnixTime(unixTime)) << hour << ":" << minute;
  }
  for (const auto& [hour, minute] : {std::pair{24, 0}, std::pair{-1, 0}, std::pair{10, 60}, std::pair{10, -5}}) {
    EXPECT_FALSE(berlin.settingTime(noonUTC, hour, minute).has_value()) << hour << ":" << minute;
  }
  EXPECT_FALSE(berlin.settingTime(std::numeric_limits<double>::quiet_NaN(), 10, 0).has_value());
}

namespace {

class UserCalendarTest : public testsupport::WorldTest {};

TEST_F(UserCalendarTest, TheCurrentCalendarIsTheUsersLocales) {
  // 2026-06-15 12:00 UTC, a Monday.
  const auto june15 = dateFromUnixTime(1781524800.0);
  struct Expected {
    std::string locale;
    std::string identifier;
    int firstWeekday;
    int year;
  };
  // CLDR: weeks start on Sunday in the US and on Monday in Germany; Thai dates count the
  // Buddhist era, 543 years ahead of the Gregorian one.
  const Expected cases[] = {
      {"en_US", "gregorian", 1, 2026},
      {"de_DE", "gregorian", 2, 2026},
      {"th_TH", "buddhist", 1, 2569},
  };
  for (const auto& c : cases) {
    driver.setUserLocale(c.locale);
    const Calendar current = Calendar::current();
    EXPECT_EQ(current.identifier(), c.identifier) << c.locale;
    EXPECT_EQ(current.firstWeekday(), c.firstWeekday) << c.locale;
    EXPECT_EQ(current.year(june15), c.year) << c.locale;
    EXPECT_EQ(current.weekday(june15), 2) << c.locale;
    // Asked for by name, the Gregorian calendar stays Gregorian.
    EXPECT_EQ(Calendar::gregorian().identifier(), "gregorian") << c.locale;
    EXPECT_EQ(Calendar::gregorian().year(june15), 2026) << c.locale;
  }
}

}  // namespace

namespace {

using Components = platform::Calendar::Components;

TEST(CalendarComponentsTest, ReadsTheFieldsOnTheLocalClock) {
  // 2024-03-10 16:00 UTC is 12:00 in New York, 01:00 on the 11th in Tokyo.
  const auto york = Calendar("America/New_York").components(dateFromUnixTime(kMarch10Noon));
  EXPECT_EQ(york, (Components{.era = 1, .year = 2024, .month = 3, .day = 10, .hour = 12, .minute = 0, .second = 0}));
  const auto tokyo = Calendar("Asia/Tokyo").components(dateFromUnixTime(kMarch10Noon + 61));
  EXPECT_EQ(tokyo, (Components{.era = 1, .year = 2024, .month = 3, .day = 11, .hour = 1, .minute = 1, .second = 1}));
  // The Buddhist calendar counts its own era's years: 2024 is 2567.
  EXPECT_EQ(Calendar("UTC", "th_TH").components(dateFromUnixTime(kMarch10Noon))->year, 2567);
  EXPECT_FALSE(Calendar("UTC").components(std::numeric_limits<double>::quiet_NaN()).has_value());
}

TEST(CalendarComponentsTest, FormsDatesLenientlyAsTheSystemDoes) {
  const Calendar utc("UTC");
  EXPECT_EQ(utc.date({.year = 2024, .month = 3, .day = 10, .hour = 16}), dateFromUnixTime(kMarch10Noon));
  // Month 13 is January of the next year; 30 February is 1 March in a leap year.
  EXPECT_EQ(utc.date({.year = 2023, .month = 13, .day = 1}), dateFromUnixTime(1704067200.0));
  EXPECT_EQ(utc.date({.year = 2024, .month = 2, .day = 30}), utc.date({.year = 2024, .month = 3, .day = 1}));
  // A wall time the clocks skip lands past the gap: 02:30 on 10 March 2024 in New York is 03:30 EDT.
  EXPECT_EQ(Calendar("America/New_York").date({.year = 2024, .month = 3, .day = 10, .hour = 2, .minute = 30}),
            dateFromUnixTime(1710055800.0));
  // Fields left out take their lowest value.
  EXPECT_EQ(utc.date({.year = 2024}), utc.date({.year = 2024, .month = 1, .day = 1, .hour = 0}));
  EXPECT_EQ(utc.date({.year = 1'000'000'000, .month = 1, .day = 1}), std::nullopt);
}

TEST(CalendarComponentsTest, ValidDatesReadBackAsTheyWereGiven) {
  const Calendar utc("UTC");
  const Calendar newYork("America/New_York");
  struct Case {
    const Calendar& calendar;
    Components components;
    bool valid;
  };
  const Case cases[] = {
      {utc, {.year = 2028, .month = 2, .day = 29}, true},
      {utc, {.year = 2027, .month = 2, .day = 29}, false},
      {utc, {.year = 2027, .month = 4, .day = 31}, false},
      {utc, {.year = 2027, .month = 13, .day = 1}, false},
      {utc, {.hour = 24}, false},
      {newYork, {.year = 2024, .month = 3, .day = 10}, true},
      // The hour the clocks skip does not exist that day.
      {newYork, {.year = 2024, .month = 3, .day = 10, .hour = 2, .minute = 30}, false},
      {newYork, {.year = 2024, .month = 3, .day = 10, .hour = 3, .minute = 30}, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.calendar.isValidDate(c.components), c.valid)
        << c.components.year.value_or(0) << "-" << c.components.month.value_or(0) << "-" << c.components.day.value_or(0);
  }
}

}  // namespace
