#include "platform/DateFormat.h"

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

}  // namespace
