/*
 * Pins down the stored form of the usage history and how damage to it is handled. The first tests
 * turn snapshots into JSON text and back, showing which rows are dropped and which texts are
 * refused as a whole. The store tests then go through AppSettings: they plant raw bytes under the
 * settings key, read and write the list, and look at the second key where unreadable text is kept.
 * The last test covers the alert latches, which are read more strictly.
 */
#include "usage/UsageHistorySnapshot.h"

#include "app/AppSettings.h"
#include "platform/Defaults.h"
#include "platform/Value.h"
#include "tests/support/TestWorld.h"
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
  // The fractions .25 and .5 are exact in binary, so the written digits can be compared as text.
  UsageHistorySnapshot full = snapshot(740000000.25, 42);
  full.weeklyAllPercent = 10;
  full.weeklyOpusPercent = 3;
  full.weeklySonnetPercent = 7;
  full.sessionResetAt = 740018000;
  full.weeklyResetAt = 740500000.5;
  // The expected text fixes the order of the keys and shows whole times written without a decimal
  // point. Absent values leave out their key instead of writing null.
  EXPECT_EQ(UsageHistorySnapshot::encodeList({full, snapshot(740000100, std::nullopt)}),
            R"([{"at":740000000.25,"sessionPercent":42,"weeklyAllPercent":10,"weeklyOpusPercent":3,)"
            R"("weeklySonnetPercent":7,"sessionResetAt":740018000,"weeklyResetAt":740500000.5},{"at":740000100}])");
  EXPECT_EQ(UsageHistorySnapshot::decodeList(*UsageHistorySnapshot::encodeList({full}))->snapshots,
            std::vector<UsageHistorySnapshot>{full});
  EXPECT_EQ(UsageHistorySnapshot::encodeList({}), "[]");
  // JSON has no way to write NaN, so the encoder returns no text rather than a broken list.
  EXPECT_FALSE(UsageHistorySnapshot::encodeList({snapshot(std::numeric_limits<double>::quiet_NaN(), 1)}));
}

TEST(UsageHistorySnapshotTest, ReadsLeniently) {
  const auto read = UsageHistorySnapshot::decodeList(
      R"([{"weeklyResetAt":5,"sessionPercent":null,"at":1,"future":"ignored"},{"at":2,"sessionPercent":40.0}])");
  // A null value counts as absent, unknown keys are passed over, the order of keys does not
  // matter, and 40.0 is accepted as the whole number 40. None of this counts as a skipped row.
  ASSERT_TRUE(read.has_value());
  UsageHistorySnapshot first = snapshot(1, std::nullopt);
  first.weeklyResetAt = 5;
  EXPECT_EQ(read->snapshots, (std::vector<UsageHistorySnapshot>{first, snapshot(2, 40)}));
  EXPECT_EQ(read->skippedRows, 0u);
}

TEST(UsageHistorySnapshotTest, EachRowDecodesOnItsOwn) {
  struct Case {
    const char* text;
    std::vector<platform::Date> kept;
    std::size_t skipped;
  };
  // One bad field drops its whole row, while the rows around it stay in order. A row fails when
  // its time is missing or not a number, when a percentage has a fraction (40.5) or does not fit
  // the integer type (1e30), and when the element is not an object. A list whose rows all fail
  // still decodes, to an empty list with a count.
  const Case cases[] = {
      {R"([{"at":1},{"sessionPercent":4},{"at":3}])", {1, 3}, 1},
      {R"([{"at":"yesterday"},{"at":2}])", {2}, 1},
      {R"([{"at":1,"sessionPercent":40.5},{"at":2,"weeklyAllPercent":"10"},{"at":3}])", {3}, 2},
      {R"([{"at":1,"sessionPercent":1e30}])", {}, 1},
      {R"([{"at":1,"weeklyResetAt":true},{"at":2,"sessionResetAt":"soon"},{"at":3}])", {3}, 2},
      {R"([1,"x",null,{"at":4}])", {4}, 3},
      {"[]", {}, 0},
  };
  for (const Case& c : cases) {
    const auto read = UsageHistorySnapshot::decodeList(c.text);
    ASSERT_TRUE(read.has_value()) << c.text;
    std::vector<platform::Date> kept;
    for (const auto& snapshot : read->snapshots) kept.push_back(snapshot.at);
    EXPECT_EQ(kept, c.kept) << c.text;
    EXPECT_EQ(read->skippedRows, c.skipped) << c.text;
  }
  // A number beyond a double makes the whole text unreadable rather than a row of infinity.
  for (const char* text : {R"({"at":1})", "not json", "", R"([{"at":1e400}])"}) {
    // No value means the text could not be read as a list at all, which callers must keep apart
    // from "[]", a valid empty history.
    EXPECT_FALSE(UsageHistorySnapshot::decodeList(text).has_value()) << text;
  }
}

class UsageHistoryStoreTest : public testsupport::WorldTest {
 protected:
  // Writes the bytes straight to the key, past the encoder, so a test can plant text that
  // encodeList would not produce.
  void store(const std::string& text) {
    platform::Defaults::standard().set("settings.usageHistory", platform::Bytes(text.begin(), text.end()));
  }
  // A missing key and an empty value both come back as an empty string.
  std::string stored(const std::string& key) {
    const auto data = platform::Defaults::standard().data(key);
    return data ? std::string(data->begin(), data->end()) : std::string();
  }
  // Works on the same defaults that store and stored use, so each side sees what the other wrote.
  AppSettings settings{platform::Defaults::standard()};
};

TEST_F(UsageHistoryStoreTest, OneBadRowNeitherEmptiesTheHistoryNorIsLostOnTheNextWrite) {
  const std::string damaged = R"([{"at":100,"sessionPercent":5},{"sessionPercent":9},{"at":200,"sessionPercent":7}])";
  store(damaged);
  auto history = settings.usageHistory();
  EXPECT_EQ(history, (std::vector<UsageHistorySnapshot>{snapshot(100, 5), snapshot(200, 7)}));

  history.push_back(snapshot(300, 8));
  settings.setUsageHistory(history);
  EXPECT_EQ(settings.usageHistory().size(), 3u);
  // The whole original text is kept, not just the bad row, so the row without a time can still be
  // recovered after the list has been overwritten.
  EXPECT_EQ(stored("settings.usageHistory.unreadable"), damaged);

  // A clean list is written over without being kept aside again.
  settings.setUsageHistory({snapshot(400, 1)});
  // Had the second write also set its predecessor aside, the damaged text would have been replaced
  // by the readable list.
  EXPECT_EQ(stored("settings.usageHistory.unreadable"), damaged);
  EXPECT_EQ(settings.usageHistory(), std::vector<UsageHistorySnapshot>{snapshot(400, 1)});
}

TEST_F(UsageHistoryStoreTest, TextThatIsNoListReadsEmptyAndIsKeptAside) {
  store("{not a list");
  EXPECT_TRUE(settings.usageHistory().empty());
  settings.setUsageHistory({snapshot(1, 2)});
  EXPECT_EQ(stored("settings.usageHistory.unreadable"), "{not a list");
}

TEST(UsageHistorySnapshotTest, AlertLatchesNeedBothKeys) {
  const auto read = UsageAlerts::decodeLatches(R"({"claude.weekly":{"firedCritical":true,"firedWarn":true}})");
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(read->at("claude.weekly"), (UsageAlerts::Latch{true, true}));
  // A latch needs both flags, and they must be real booleans: 1 and 0 are refused. A bad latch
  // yields no result at all, whereas a bad history row is merely skipped and counted.
  EXPECT_FALSE(UsageAlerts::decodeLatches(R"({"claude.weekly":{"firedWarn":true}})"));
  EXPECT_FALSE(UsageAlerts::decodeLatches(R"({"claude.weekly":{"firedWarn":1,"firedCritical":0}})"));
  EXPECT_EQ(UsageAlerts::encodeLatches({}), "{}");
}

}  // namespace
