#include "platform/ISO8601DateFormat.h"

#include <gtest/gtest.h>
#include <optional>

namespace {

using platform::Date;
using platform::dateFromUnixTime;
using platform::ISO8601DateFormat;

// 2025-09-01 10:00:00 UTC
const Date kMoment = dateFromUnixTime(1756720800.0);

TEST(ISO8601DateFormatTest, ReadsInternetDateTimesWithTheirZone) {
  const ISO8601DateFormat whole;
  const ISO8601DateFormat fractional(ISO8601DateFormat::Seconds::fractional);
  struct Case {
    const char* text;
    std::optional<Date> whole;
    std::optional<Date> fractional;
  };
  const Case cases[] = {
      {"2025-09-01T10:00:00Z", kMoment, std::nullopt},
      {"2025-09-01T12:00:00+02:00", kMoment, std::nullopt},
      {"2025-09-01T05:30:00-04:30", kMoment, std::nullopt},
      // Each formatter reads only its own form, as the system's do.
      {"2025-09-01T10:00:00.250Z", std::nullopt, kMoment + 0.25},
      {"2025-09-01T10:00:00.5+00:00", std::nullopt, kMoment + 0.5},
      {"2024-02-29T00:00:00Z", dateFromUnixTime(1709164800.0), std::nullopt},
      {"1969-12-31T23:59:59Z", dateFromUnixTime(-1.0), std::nullopt},
      // No zone, a day or second that does not exist, an offset past 23:59, or anything around it.
      {"2025-09-01T10:00:00", std::nullopt, std::nullopt},
      {"2025-02-29T00:00:00Z", std::nullopt, std::nullopt},
      {"2025-04-31T00:00:00Z", std::nullopt, std::nullopt},
      {"2025-09-01T10:00:60Z", std::nullopt, std::nullopt},
      {"2025-09-01T24:00:00Z", std::nullopt, std::nullopt},
      {"2025-09-01T10:00:00+24:00", std::nullopt, std::nullopt},
      {"2025-09-01T10:00:00+0200", std::nullopt, std::nullopt},
      {"2025-09-01T10:00:00Z ", std::nullopt, std::nullopt},
      {"2025-09-01 10:00:00Z", std::nullopt, std::nullopt},
      {"2025-09-01T10:00:00.Z", std::nullopt, std::nullopt},
      {"", std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(whole.date(c.text), c.whole) << c.text;
    EXPECT_EQ(fractional.date(c.text), c.fractional) << c.text;
  }
}

}  // namespace
