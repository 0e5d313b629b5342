#include "mail/windows/dropdown/MailRowDate.h"

#include "platform/Calendar.h"

#include <gtest/gtest.h>

#include <limits>

using namespace mail;
using platform::dateFromUnixTime;

namespace {

using Style = MailRowDate::Style;

constexpr double kHour = 3600;
constexpr double kDay = 86400;
// 2026-06-17 (a Wednesday) 00:01 and 12:00 in Berlin, summer time (UTC+2).
constexpr double kJustAfterMidnight = 1781647260.0;
constexpr double kNoon = kJustAfterMidnight - 60 + 12 * kHour;

TEST(MailRowDateTest, StylesFollowCalendarDays) {
  const platform::Calendar berlin("Europe/Berlin");
  const platform::Date noon = dateFromUnixTime(kNoon);
  const platform::Date midnight = dateFromUnixTime(kJustAfterMidnight);
  const struct {
    platform::Date date, now;
    Style expected;
  } cases[] = {
      {noon - 3 * kHour, noon, Style::time},
      {noon + 5 * 60, noon, Style::time},          // later today
      {noon + 2 * kDay, noon, Style::time},        // a later day
      {midnight - 2 * 60, midnight, Style::yesterday},  // 23:59 yesterday, seen at 00:01
      {noon - kDay, noon, Style::yesterday},
      {noon - 2 * kDay, noon, Style::weekday},
      {noon - 6 * kDay, noon, Style::weekday},
      {noon - 7 * kDay, noon, Style::monthDay},
      {noon - 150 * kDay, noon, Style::monthDay},
      {noon - 200 * kDay, noon, Style::shortDate},  // last year
  };
  for (const auto& c : cases) EXPECT_EQ(MailRowDate::style(c.date, c.now, berlin), c.expected) << (c.now - c.date);
}

TEST(MailRowDateTest, AWeekAcrossNewYearShowsTheShortDate) {
  const platform::Calendar utc("UTC");
  const platform::Date january3 = dateFromUnixTime(1798934400.0 + 10 * kHour);  // 2027-01-03 10:00 UTC
  EXPECT_EQ(MailRowDate::style(january3 - 7 * kDay, january3, utc), Style::shortDate);
  EXPECT_EQ(MailRowDate::style(january3 - 2 * kDay, january3, utc), Style::weekday);
  EXPECT_EQ(MailRowDate::style(std::numeric_limits<double>::quiet_NaN(), january3, utc), Style::time);
}

}  // namespace
