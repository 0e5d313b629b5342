#include "platform/DateFormat.h"

#include "tests/support/TestWorld.h"

#include <cstdlib>
#include <ctime>
#include <gtest/gtest.h>
#include <optional>
#include <string>

using namespace platform;

namespace {

// 2024-03-05 14:07:09.042 UTC
constexpr Date kSample = 731340429.042;

struct Case {
  std::string pattern;
  std::optional<std::string> zone;
  std::string expected;
};

TEST(DateFormatTest, FormatsPatternsInTheGivenZone) {
  const Case cases[] = {
      {"yyyy-MM-dd HH:mm:ss.SSS", "UTC", "2024-03-05 14:07:09.042"},
      {"yyyyMMdd-HHmmss-SSS", "UTC", "20240305-140709-042"},
      {"HHmmss", "Europe/Berlin", "150709"},
      {"yyyy-MM-dd HH:mm", "Pacific/Auckland", "2024-03-06 03:07"},
  };
  for (const auto& c : cases) EXPECT_EQ(DateFormat::format(kSample, c.pattern, c.zone), c.expected) << c.pattern;
  // The reference date itself.
  EXPECT_EQ(DateFormat::format(0, "yyyy-MM-dd HH:mm:ss.SSS", "UTC"), "2001-01-01 00:00:00.000");
}

TEST(DateFormatTest, LocalZoneFollowsTheTzVariableWhenTheFormatterIsMade) {
  const char* saved = std::getenv("TZ");
  const std::optional<std::string> old = saved ? std::optional<std::string>(saved) : std::nullopt;

  ::setenv("TZ", "Asia/Tokyo", 1);
  EXPECT_EQ(DateFormat::format(kSample, "HH:mm"), "23:07");
  ::setenv("TZ", "UTC", 1);
  DateFormat utc("HH:mm");
  EXPECT_EQ(utc.format(kSample), "14:07");

  if (old) {
    ::setenv("TZ", old->c_str(), 1);
  } else {
    ::unsetenv("TZ");
  }
  ::tzset();
}

// Monday 2026-01-05 12:00 UTC: the same day in every zone a test runs in.
const Date kMondayJanuary5 = dateFromUnixTime(1767614400.0);

class UserLocaleDateFormatTest : public testsupport::WorldTest {};

TEST_F(UserLocaleDateFormatTest, TemplatesFollowTheUsersLocale) {
  // The words and order CLDR gives each locale. A weekday alone is the stand-alone form, which
  // German writes without the full stop its dates use ("Mo., 5. Jan."); German puts the day
  // first, American English the month.
  struct Localized {
    std::string locale;
    std::string weekday;
    std::string monthDay;
    std::string shortDate;
  };
  const Localized cases[] = {
      {"en_US", "Mon", "Jan 5", "1/5/26"},
      {"de_DE", "Mo", "5. Jan.", "05.01.26"},
      {"fr_FR", "lun.", "5 janv.", "05/01/2026"},
  };
  for (const auto& c : cases) {
    driver.setUserLocale(c.locale);
    EXPECT_EQ(DateFormat(DateFormat::Template{"EEE"}).format(kMondayJanuary5), c.weekday) << c.locale;
    EXPECT_EQ(DateFormat(DateFormat::Template{"MMMd"}).format(kMondayJanuary5), c.monthDay) << c.locale;
    EXPECT_EQ(DateFormat::localizedString(kMondayJanuary5, DateFormat::Style::shortStyle, DateFormat::Style::none),
              c.shortDate)
        << c.locale;
  }
}

TEST_F(UserLocaleDateFormatTest, TheDesktopStartsInAmericanEnglishAndANamedLocaleWins) {
  EXPECT_EQ(DateFormat(DateFormat::Template{"MMMd"}).format(kMondayJanuary5), "Jan 5");
  driver.setUserLocale("de_DE");
  EXPECT_EQ(DateFormat(DateFormat::Template{"MMMd", "en_US"}).format(kMondayJanuary5), "Jan 5");
  EXPECT_EQ(DateFormat(DateFormat::Template{"MMMd"}).pattern(), "d. MMM");
  // A fixed machine pattern never follows the user.
  EXPECT_EQ(DateFormat("EEE", "UTC").format(kMondayJanuary5), "Mon");
}

TEST(DateFormatTest, MarkerSymbolsReplaceTheLocalesOwn) {
  DateFormat clock("h:mma EEE", "UTC");
  clock.setAMSymbol("am");
  clock.setPMSymbol("pm");
  EXPECT_EQ(clock.format(kMondayJanuary5), "12:00pm Mon");
  EXPECT_EQ(clock.format(kMondayJanuary5 - 3 * 3600), "9:00am Mon");
}

}  // namespace

namespace {

TEST(DateFormatReadingTest, ReadsTheWholeTextStrictly) {
  const auto unix = [](double seconds) { return std::optional<Date>(dateFromUnixTime(seconds)); };
  struct Reading {
    const char* pattern;
    const char* zone;
    const char* text;
    std::optional<Date> expected;
  };
  // Fields the pattern lacks come from 1 January 2000, 00:00:00 in the formatter's zone.
  const Reading cases[] = {
      {"ha", "UTC", "5pm", unix(946746000)},                           // 2000-01-01 17:00 UTC
      {"h:mma", "UTC", "5:30PM", unix(946746000 + 1800)},
      {"ha", "Asia/Tokyo", "5pm", unix(946713600)},                    // 17:00 in Tokyo is 08:00 UTC
      {"MMM d 'at' ha", "UTC", "Feb 29 at 9am", unix(951814800)},      // 2000 is a leap year
      {"ha", "UTC", "5pm ", std::nullopt},                             // text left over
      {"ha", "UTC", "at 5pm", std::nullopt},
      {"ha", "UTC", "13pm", std::nullopt},                             // no such hour, not 1am next day
      {"MMM d 'at' ha", "UTC", "Feb 30 at 9am", std::nullopt},         // no such day, not 1 March
      {"MMM d 'at' ha", "UTC", "", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DateFormat(c.pattern, std::string(c.zone), "en_US_POSIX").date(c.text), c.expected) << c.text;
  }
}

TEST(DateFormatReadingTest, WhatItWritesItReadsBack) {
  const DateFormat format("EEE, dd MMM yyyy HH:mm:ss Z", std::string("UTC"), "en_US_POSIX");
  EXPECT_EQ(format.format(kSample), "Tue, 05 Mar 2024 14:07:09 +0000");
  EXPECT_EQ(format.date("Tue, 05 Mar 2024 14:07:09 +0000"), std::optional<Date>(731340429));
}

}  // namespace
