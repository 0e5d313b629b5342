/*
 * Checks that the launch table turns into JSON and back unchanged, and that decoding gives no
 * table at all when one entry is malformed.
 */
#include "launchers/AppLaunchStat.h"

#include <gtest/gtest.h>

namespace {

TEST(AppLaunchStatTest, TableCoding) {
  const std::map<std::string, AppLaunchStat> table{{"safari", {3, 740000000.5}}, {"mail", {1, 0}}};
  const auto json = AppLaunchStat::encodeTable(table);
  // Names come out sorted, mail before safari, and a whole number has no decimal point.
  EXPECT_EQ(json, R"({"mail":{"count":1,"lastLaunched":0},"safari":{"count":3,"lastLaunched":740000000.5}})");
  EXPECT_EQ(AppLaunchStat::decodeTable(*json), table);
  // 0 is the reference date itself.
  EXPECT_EQ(AppLaunchStat::decodeTable(R"({"x":{"lastLaunched":0,"count":2}})")->at("x").lastLaunched, 0.0);
}

TEST(AppLaunchStatTest, AnyBadEntryEmptiesTheTable) {
  // The last count is 2^64 − 1, beyond a signed 64-bit integer.
  for (const char* text : {R"({"x":{"count":1}})", R"({"x":{"count":1.5,"lastLaunched":0}})",
                           R"({"x":{"count":1,"lastLaunched":"today"}})", R"({"x":[1,2]})", "[]",
                           R"({"x":{"count":18446744073709551615,"lastLaunched":0}})"}) {
    EXPECT_FALSE(AppLaunchStat::decodeTable(text).has_value()) << text;
  }
}

}  // namespace
