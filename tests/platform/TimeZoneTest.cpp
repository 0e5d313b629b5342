#include "platform/TimeZone.h"

#include "platform/Calendar.h"
#include "platform/DateFormat.h"

#include <cstdlib>
#include <ctime>
#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace {

using platform::dateFromUnixTime;
using platform::TimeZone;

// Sets TZ for one test and puts the old value back.
class ScopedTZ {
 public:
  explicit ScopedTZ(const char* zone) {
    if (const char* old = std::getenv("TZ")) saved_ = old;
    ::setenv("TZ", zone, 1);
    ::tzset();
  }
  ~ScopedTZ() {
    if (saved_) {
      ::setenv("TZ", saved_->c_str(), 1);
    } else {
      ::unsetenv("TZ");
    }
    ::tzset();
  }

 private:
  std::optional<std::string> saved_;
};

TEST(TimeZoneTest, NamedZonesAreThoseOfTheDatabase) {
  ASSERT_TRUE(TimeZone::named("Europe/Berlin").has_value());
  EXPECT_EQ(TimeZone::named("Europe/Berlin")->identifier(), "Europe/Berlin");
  EXPECT_EQ(TimeZone::named("UTC")->identifier(), "UTC");
  // The system's TimeZone(identifier:) gives nil for a name it does not know.
  EXPECT_FALSE(TimeZone::named("Mars/Olympus_Mons").has_value());
  EXPECT_FALSE(TimeZone::named("").has_value());
  EXPECT_FALSE(TimeZone::named(std::string(300, 'A')).has_value());
  EXPECT_EQ(TimeZone::gmt().secondsFromGMT(0), 0);
}

TEST(TimeZoneTest, OffsetsIncludeSummerTime) {
  const TimeZone berlin = *TimeZone::named("Europe/Berlin");
  EXPECT_EQ(berlin.secondsFromGMT(dateFromUnixTime(1705276800)), 3600);  // 2024-01-15
  EXPECT_EQ(berlin.secondsFromGMT(dateFromUnixTime(1721001600)), 7200);  // 2024-07-15
  EXPECT_EQ(TimeZone::named("Asia/Kolkata")->secondsFromGMT(dateFromUnixTime(1705276800)), 19800);
  const TimeZone copy = berlin;  // a copy is the same zone
  EXPECT_EQ(copy.identifier(), "Europe/Berlin");
  EXPECT_EQ(copy.secondsFromGMT(dateFromUnixTime(1721001600)), 7200);
}

TEST(TimeZoneTest, NextTransitionIsTheNextChangeOfOffset) {
  const TimeZone newYork = *TimeZone::named("America/New_York");
  // 2024: clocks go forward at 02:00 EST on 10 March (07:00 UTC), back at 02:00 EDT on 3 November (06:00 UTC).
  EXPECT_EQ(newYork.nextDaylightSavingTimeTransition(dateFromUnixTime(1704067200)), dateFromUnixTime(1710054000));
  // The instant of a change is not after itself: the next one is the autumn's.
  EXPECT_EQ(newYork.nextDaylightSavingTimeTransition(dateFromUnixTime(1710054000)), dateFromUnixTime(1730613600));
  EXPECT_EQ(TimeZone::named("UTC")->nextDaylightSavingTimeTransition(dateFromUnixTime(1704067200)), std::nullopt);
}

TEST(TimeZoneTest, CurrentZoneFollowsTheSystemSettingAsItIsNow) {
  {
    const ScopedTZ tokyo("Asia/Tokyo");
    EXPECT_EQ(TimeZone::current().identifier(), "Asia/Tokyo");
    // The user's calendars work in the same zone as the formatters.
    EXPECT_EQ(platform::Calendar::current().timeZoneIdentifier(), "Asia/Tokyo");
    EXPECT_EQ(platform::Calendar::gregorian().timeZoneIdentifier(), "Asia/Tokyo");
  }
  const ScopedTZ utc("UTC");
  EXPECT_EQ(TimeZone::current().identifier(), "UTC");
  EXPECT_EQ(platform::Calendar::gregorian().timeZoneIdentifier(), "UTC");
}

}  // namespace
