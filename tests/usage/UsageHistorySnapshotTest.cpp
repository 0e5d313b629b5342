#include "usage/UsageHistorySnapshot.h"

#include "usage/UsageAlerts.h"

#include <gtest/gtest.h>
#include <limits>

using namespace usage;

namespace {

UsageHistorySnapshot snapshot(platform::Date at, std::optional<std::int64_t> session) {
  UsageHistorySnapshot s;
  s.at = at;
  s.sessionPercent = session;
  return s;
}

TEST(UsageHistorySnapshotTest, WritesFieldNamesAndLeavesOutAbsentValues) {
  UsageHistorySnapshot full = snapshot(740000000.25, 42);
  full.weeklyAllPercent = 10;
  full.weeklyOpusPercent = 3;
  full.weeklySonnetPercent = 7;
  full.sessionResetAt = 740018000;
  full.weeklyResetAt = 740500000.5;
  EXPECT_EQ(UsageHistorySnapshot::encodeList({full, snapshot(740000100, std::nullopt)}),
            R"([{"at":740000000.25,"sessionPercent":42,"weeklyAllPercent":10,"weeklyOpusPercent":3,)"
            R"("weeklySonnetPercent":7,"sessionResetAt":740018000,"weeklyResetAt":740500000.5},{"at":740000100}])");
  EXPECT_EQ(UsageHistorySnapshot::decodeList(*UsageHistorySnapshot::encodeList({full})),
            std::vector<UsageHistorySnapshot>{full});
  EXPECT_EQ(UsageHistorySnapshot::encodeList({}), "[]");
  EXPECT_FALSE(UsageHistorySnapshot::encodeList({snapshot(std::numeric_limits<double>::quiet_NaN(), 1)}));
}

TEST(UsageHistorySnapshotTest, ReadsLeniently) {
  const auto read = UsageHistorySnapshot::decodeList(
      R"([{"weeklyResetAt":5,"sessionPercent":null,"at":1,"future":"ignored"},{"at":2,"sessionPercent":40.0}])");
  ASSERT_TRUE(read.has_value());
  UsageHistorySnapshot first = snapshot(1, std::nullopt);
  first.weeklyResetAt = 5;
  EXPECT_EQ(*read, (std::vector<UsageHistorySnapshot>{first, snapshot(2, 40)}));
}

TEST(UsageHistorySnapshotTest, OneBadSnapshotEmptiesTheWholeHistory) {
  for (const char* text : {R"([{"at":1},{"sessionPercent":4}])", R"([{"at":"yesterday"}])",
                           R"([{"at":1,"sessionPercent":40.5}])", R"([{"at":1,"weeklyAllPercent":"10"}])",
                           R"({"at":1})", "[1]", "not json", R"([{"at":1,"sessionPercent":1e30}])"}) {
    EXPECT_FALSE(UsageHistorySnapshot::decodeList(text).has_value()) << text;
  }
}

TEST(UsageHistorySnapshotTest, AlertLatchesNeedBothKeys) {
  const auto read = UsageAlerts::decodeLatches(R"({"claude.weekly":{"firedCritical":true,"firedWarn":true}})");
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(read->at("claude.weekly"), (UsageAlerts::Latch{true, true}));
  EXPECT_FALSE(UsageAlerts::decodeLatches(R"({"claude.weekly":{"firedWarn":true}})"));
  EXPECT_FALSE(UsageAlerts::decodeLatches(R"({"claude.weekly":{"firedWarn":1,"firedCritical":0}})"));
  EXPECT_EQ(UsageAlerts::encodeLatches({}), "{}");
}

}  // namespace
