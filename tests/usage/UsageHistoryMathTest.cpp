/*
 * Checks how a list of usage readings is pruned, cut into sessions, joined with blocks of token
 * use and turned into a weekly trend. Small builders make the readings and blocks, and two thin
 * wrappers pin the current time, the session epsilon and the five-hour window, so a case varies
 * only what it is about. The pruning and session cases rest on one rule: neighbouring readings
 * part where the gap exceeds the window or their reset times differ by more than 1,800 seconds.
 * The block cases then build on those sessions, pairing each block with one of them or estimating
 * its peak from a cap. Each test makes its own lists, so the tests need no order.
 */
#include "usage/UsageHistoryMath.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

using namespace usage;
using namespace usage::UsageHistoryMath;

namespace {

using Snapshot = UsageHistorySnapshot;
using Percents = std::vector<std::optional<std::int64_t>>;

constexpr double kHour = 3600;
// A fixed instant keeps the cases independent of the clock. Whole and half seconds near this size
// are exact in a double, so the expected times can be compared with plain equality.
constexpr platform::Date kNow = 800'000'000;

// Arguments left out stay nullopt, which the functions under test treat differently from zero: a
// reading without a reset time gives its session no window, and one without a weekly percent
// leaves its trend bucket untouched.
Snapshot at(platform::Date when, std::optional<std::int64_t> session = std::nullopt,
            std::optional<platform::Date> resetAt = std::nullopt, std::optional<std::int64_t> weekly = std::nullopt) {
  Snapshot s;
  s.at = when;
  s.sessionPercent = session;
  s.sessionResetAt = resetAt;
  s.weeklyAllPercent = weekly;
  return s;
}

std::vector<platform::Date> times(const std::vector<Snapshot>& list) {
  std::vector<platform::Date> out;
  for (const auto& s : list) out.push_back(s.at);
  return out;
}

std::vector<Snapshot> pruned(const std::vector<Snapshot>& list, std::int64_t maxCount) {
  return prune(list, kNow, kRetention, maxCount, kSessionEpsilon, kWindowHours);
}

TEST(UsageHistoryPruneTest, AgeCutKeepsTheCutoffAndTheOrder) {
  // The cut is inclusive: a reading exactly at the cutoff stays, while one half a second older
  // goes.
  const platform::Date cutoff = kNow - kRetention;
  EXPECT_TRUE(pruned({}, 2000).empty());
  EXPECT_TRUE(pruned({at(cutoff - 1), at(cutoff - 0.5)}, 2000).empty());
  // Order is list order, never re-sorted.
  EXPECT_EQ(times(pruned({at(cutoff + 9), at(cutoff - 1), at(cutoff)}, 2000)), (std::vector<platform::Date>{cutoff + 9, cutoff}));
  const std::vector<Snapshot> few = {at(kNow - 30, 1), at(kNow - 20, 2), at(kNow - 10, 3)};
  EXPECT_EQ(pruned(few, 3), few);
  EXPECT_TRUE(pruned(few, 0).empty());
}

TEST(UsageHistoryPruneTest, EvictsOrdinarySamplesFirstAtTheCap) {
  // One session of 2001 readings a minute apart with a rising session percent.
  std::vector<Snapshot> session;
  // The first reading is the session's start and the last is both its end and its peak, as the
  // percent rises throughout. With one too many, the oldest reading that is neither goes, which is
  // index 1, so session[2] moves up behind session[0].
  for (int i = 0; i < 2001; ++i) session.push_back(at(kNow - 200'000 + i * 60, i, kNow + 1000));
  const auto kept = pruned(session, 2000);
  ASSERT_EQ(kept.size(), 2000u);
  EXPECT_EQ(kept[0], session[0]);
  EXPECT_EQ(kept[1], session[2]);
  EXPECT_EQ(kept.back(), session.back());
}

TEST(UsageHistoryPruneTest, EvictionOrderTable) {
  const platform::Date t = kNow - 100'000;
  const platform::Date reset = kNow;
  struct Case {
    const char* name;
    std::vector<Snapshot> list;
    std::int64_t maxCount;
    std::vector<platform::Date> kept;
  };
  // Victims are chosen in tiers: ordinary readings first, then weekly steps that are not also an
  // end or a peak, then index 0. In the weekly step case t is an end, t + 3 an end and the peak,
  // and t + 1 and t + 2 are the step from 10 to 12, so nothing is ordinary and t + 1 goes. In the
  // missing reset case only neighbours are compared, so the reset times at t and t + 2, far apart
  // as they are, do not split the session.
  const std::vector<Case> cases = {
      // Three readings of one session and a fourth whose reset time moved: while it stays in
      // the session the middle ordinary reading goes; once it splits off, every reading is an
      // end or a peak and the oldest goes.
      {"reset times exactly epsilon apart stay one session",
       {at(t, 1, reset), at(t + 1, 5, reset), at(t + 2, 2, reset), at(t + 3, 3, reset + 1800)}, 3, {t, t + 1, t + 3}},
      {"half a second more splits the session",
       {at(t, 1, reset), at(t + 1, 5, reset), at(t + 2, 2, reset), at(t + 3, 3, reset + 1800.5)}, 3,
       {t + 1, t + 2, t + 3}},
      {"a gap of exactly one window stays one session",
       {at(t, 1), at(t + 1, 5), at(t + 2, 2), at(t + 2 + 5 * kHour, 3)}, 3, {t, t + 1, t + 2 + 5 * kHour}},
      {"a longer gap splits",
       {at(t, 1), at(t + 1, 5), at(t + 2, 2), at(t + 2.5 + 5 * kHour, 3)}, 3, {t + 1, t + 2, t + 2.5 + 5 * kHour}},
      {"a missing reset time splits only on the gap",
       {at(t, 1, reset), at(t + 1, 2), at(t + 2, 9, reset + 99'999), at(t + 3, 3)}, 3, {t, t + 2, t + 3}},
      {"of two equal peaks the earlier is protected",
       {at(t, 1), at(t + 1, 7), at(t + 2, 7), at(t + 3, 2)}, 3, {t, t + 1, t + 3}},
      {"a weekly percent beside a gap is no step",
       {at(t, 1, std::nullopt, 10), at(t + 1, 2), at(t + 2, 3, std::nullopt, 12), at(t + 3, 9)}, 3,
       {t, t + 2, t + 3}},
      {"a weekly step protects both sides; then the oldest unprotected step goes",
       {at(t, 1), at(t + 1, 2, std::nullopt, 10), at(t + 2, 3, std::nullopt, 12), at(t + 3, 9)}, 3,
       {t, t + 2, t + 3}},
      {"when everything is protected index 0 goes",
       {at(t, 9), at(t + 5 * kHour + 1, 9), at(t + 10 * kHour + 2, 9)}, 2, {t + 5 * kHour + 1, t + 10 * kHour + 2}},
  };
  for (const Case& c : cases) EXPECT_EQ(times(pruned(c.list, c.maxCount)), c.kept) << c.name;
}

TEST(UsageHistoryPruneTest, ARemovalThatOpensAGapIsSeenBeforeTheNextOne) {
  // Removing the middle reading leaves a gap of more than five hours, which makes both its
  // neighbours ends of their own sessions.
  const platform::Date t = kNow - 100'000;
  // Two readings must go. At first all five are one session, protected at t (start and peak 9) and
  // at the last reading, so t + 3 h goes. That leaves six hours between t and t + 6 h, which makes
  // t + 6 h a session start, and t + 6 h + 1 s goes instead. Protection worked out only once would
  // have dropped t + 6 h.
  const std::vector<Snapshot> list = {at(t, 9), at(t + 3 * kHour, 1), at(t + 6 * kHour, 2), at(t + 6 * kHour + 1, 1),
                                      at(t + 6 * kHour + 2, 5)};
  EXPECT_EQ(times(pruned(list, 3)), (std::vector<platform::Date>{t, t + 6 * kHour, t + 6 * kHour + 2}));
}

TEST(UsageHistorySessionsTest, SummariesNewestFirst) {
  const platform::Date t = kNow - 50'000;
  const std::vector<Snapshot> list = {
      // Given out of order: sessions are cut after sorting by time.
      at(t + 20 * kHour, 4),
      at(t, 10, t + 1000), at(t + 60, 30, t + 2000), at(t + 120, std::nullopt, t + 1500),
      at(t + 8 * kHour, 50, kNow + 100),
  };
  const auto summaries = recentSessions(list, kNow, kSessionEpsilon, kWindowHours, 10);
  ASSERT_EQ(summaries.size(), 3u);
  EXPECT_EQ(summaries[0], (UsageSessionSummary{kNow + 100 - 5 * kHour, kNow + 100, 50, t + 8 * kHour, 1, true}));
  // The reset times 1000, 2000 and 1500 lie within epsilon of their neighbours, so the three
  // readings are one session. It takes the latest reset time, not the last one read, and its start
  // is five hours before that. The reading without a percent still counts as a sample and as the
  // last activity.
  EXPECT_EQ(summaries[1], (UsageSessionSummary{t + 2000 - 5 * kHour, t + 2000, 30, t + 120, 3, false}));
  // Without a reset time a session has no window and sorts after every one that has.
  EXPECT_EQ(summaries[2], (UsageSessionSummary{std::nullopt, std::nullopt, 4, t + 20 * kHour, 1, false}));
  EXPECT_EQ(recentSessions(list, kNow, kSessionEpsilon, kWindowHours, 1).size(), 1u);
  EXPECT_TRUE(recentSessions(list, kNow, kSessionEpsilon, kWindowHours, 0).empty());
  // A window ending exactly now is over.
  EXPECT_FALSE(recentSessions(std::vector<Snapshot>{at(t, 1, kNow)}, kNow, kSessionEpsilon, kWindowHours, 1)[0].isCurrent);
}

TEST(UsageHistorySessionsTest, EstimatedSessionPercent) {
  struct Case {
    std::int64_t used;
    std::optional<std::int64_t> cap;
    std::optional<std::int64_t> percent;
  };
  // Halves round away from zero: 1 of 8 is 12.5 and gives 13, and -3 of 8 is -37.5 and gives -38.
  // Only the top is clamped, a cap that is missing, zero or negative gives no percent, and the
  // smallest integer saturates instead of overflowing when scaled to a percent.
  const Case cases[] = {
      {750'000, 1'500'000, 50}, {1, 8, 13},       {2'000'000, 1'500'000, 100}, {1, 1'500'000, 0},
      {5, std::nullopt, std::nullopt}, {5, 0, std::nullopt}, {5, -3, std::nullopt},
      {-3, 8, -38},  // no lower clamp
      {std::numeric_limits<std::int64_t>::min(), 1, std::numeric_limits<std::int64_t>::min()},
  };
  for (const Case& c : cases) EXPECT_EQ(estimatedSessionPercent(c.used, c.cap), c.percent) << c.used;
}

class BackfillTest : public ::testing::Test {
 protected:
  static constexpr double kWindow = 5 * kHour;
  // Thirty hours back, a window starting here ended 25 hours ago, so its row is not current.
  const platform::Date t = kNow - 30 * kHour;

  // The use is repeated as the first token count beside fixed 1, 2, 3, so a row's tokens show
  // which block they came from.
  static SessionBlock block(platform::Date start, std::int64_t used, platform::Date last) {
    return SessionBlock{start, used, last, TokenBreakdown{used, 1, 2, 3}};
  }
  // With the default cap of 1000 an estimated peak is a tenth of the use: 400 gives 40.
  std::vector<RecentSessionRow> rows(const std::vector<SessionBlock>& blocks, const std::vector<Snapshot>& snapshots,
                                     std::optional<std::int64_t> cap = 1000, std::int64_t limit = 10) {
    return backfilledSessions(blocks, snapshots, kNow, cap, kWindowHours, kSessionEpsilon, limit);
  }
};

TEST_F(BackfillTest, BlocksAndSessionsAlone) {
  EXPECT_TRUE(rows({}, {}).empty());

  const auto fromBlocks = rows({block(t, 500, t + 60), block(kNow - kHour, 125, kNow - 60)}, {});
  ASSERT_EQ(fromBlocks.size(), 2u);
  EXPECT_EQ(fromBlocks[0], (RecentSessionRow{kNow - kHour, kNow - kHour + kWindow, 13, true,
                                             TokenBreakdown{125, 1, 2, 3}, 125, kNow - 60, true, 0}));
  EXPECT_EQ(fromBlocks[1].peakPercent, 50);
  EXPECT_FALSE(fromBlocks[1].isCurrent);
  // Without a usable cap the peak is empty but still marked as estimated, since no reading
  // supplied it.
  for (const auto cap : {std::optional<std::int64_t>{}, std::optional<std::int64_t>{0}}) {
    const auto uncapped = rows({block(t, 500, t + 60)}, {}, cap);
    EXPECT_EQ(uncapped[0].peakPercent, std::nullopt);
    EXPECT_TRUE(uncapped[0].peakIsEstimated);
  }

  const auto fromSnapshots = rows({}, {at(t, 20, t + 4000), at(t + 60, 40, t + 4000)});
  ASSERT_EQ(fromSnapshots.size(), 1u);
  EXPECT_EQ(fromSnapshots[0], (RecentSessionRow{t + 4000 - kWindow, t + 4000, 40, false, TokenBreakdown{}, 0, t + 60,
                                                false, 2}));
}

TEST_F(BackfillTest, ABlockTakesThePeakAndSamplesOfTheSessionItOverlaps) {
  // The session's window runs from t - 1 h to t + 4 h and overlaps the block's, t to t + 5 h. The
  // row keeps the block's window and takes the measured 35 in place of the estimate of 40.
  const std::vector<Snapshot> snapshots = {at(t + 600, 20, t + 4 * kHour), at(t + 1200, 35, t + 4 * kHour)};
  const auto joined = rows({block(t, 400, t + 1500)}, snapshots);
  ASSERT_EQ(joined.size(), 1u);
  EXPECT_EQ(joined[0], (RecentSessionRow{t, t + kWindow, 35, false, TokenBreakdown{400, 1, 2, 3}, 400, t + 1500,
                                         false, 2}));
  // A session whose window merely touches the block's end is no match.
  const auto touching = rows({block(t, 400, t + 1500)}, {at(t + kWindow + 60, 20, t + 2 * kWindow)});
  ASSERT_EQ(touching.size(), 2u);
  EXPECT_EQ(touching[1].sampleCount, 0);
  EXPECT_TRUE(touching[1].peakIsEstimated);
  // A session without a window matches by last activity: more than one window before the
  // block's start is too early.
  EXPECT_EQ(rows({block(t, 400, t + 1500)}, {at(t - kWindow + 1, 20)}).size(), 1u);
  // The bound is strict: last activity exactly one window before the start stays a row of its own,
  // while one second later it joins the block.
  EXPECT_EQ(rows({block(t, 400, t + 1500)}, {at(t - kWindow, 20)}).size(), 2u);
}

TEST_F(BackfillTest, TheFirstBlockClaimsASharedSessionAndTiesGoToTheNewer) {
  // This session's window, t - 1 h to t + 4 h, overlaps both blocks, but a session can be claimed
  // once. The second block falls back to an estimate with no samples, so no reading is counted
  // twice.
  const std::vector<Snapshot> snapshots = {at(t + 600, 20, t + 4 * kHour)};
  const auto claimed = rows({block(t, 400, t + 700), block(t + kHour, 300, t + 800)}, snapshots);
  ASSERT_EQ(claimed.size(), 2u);
  EXPECT_EQ(claimed[1].peakPercent, 20);  // the first block, older start, sorts second
  EXPECT_EQ(claimed[1].sampleCount, 1);
  EXPECT_EQ(claimed[0].sampleCount, 0);
  EXPECT_TRUE(claimed[0].peakIsEstimated);

  // Two window-less sessions equally far from the block's last activity: the newer one wins.
  const std::vector<Snapshot> twoSides = {at(t + 100, 11), at(t + 100 + 5 * kHour + 1, 22)};
  // The readings are five hours and one second apart, hence two sessions, and the block's last
  // activity lies 9,000.5 seconds from each. The session that loses the tie is not dropped: it
  // becomes the second row, with no use.
  const auto tie = rows({block(t + 2 * kHour, 400, t + 100 + 2.5 * kHour + 0.5)}, twoSides);
  ASSERT_EQ(tie.size(), 2u);
  EXPECT_EQ(tie[0].peakPercent, 22);
  EXPECT_EQ(tie[0].used, 400);
  EXPECT_EQ(tie[1].used, 0);

  EXPECT_TRUE(rows({block(t, 1, t)}, snapshots, 1000, 0).empty());
  EXPECT_TRUE(rows({block(t, 1, t)}, snapshots, 1000, -1).empty());
}

TEST(UsageHistoryTrendTest, BucketsHoldTheirLatestWeeklyPercent) {
  const double window = 86400;
  const platform::Date start = kNow - window;
  const std::vector<Snapshot> list = {
      at(start, std::nullopt, std::nullopt, 5),
      at(start + 7300, std::nullopt, std::nullopt, 31),  // later in the bucket, listed first
      at(start + 7200, std::nullopt, std::nullopt, 30),
      at(start - 1, std::nullopt, std::nullopt, 99),
      at(kNow + 1, std::nullopt, std::nullopt, 99),
      at(start + 9000, 50),  // no weekly percent
      at(kNow, std::nullopt, std::nullopt, 44),
  };
  // Twelve buckets of 7,200 seconds. The readings at 7,200 and 7,300 both fall in bucket 1, where
  // the later time wins whatever the list order, and the one at 9,000 cannot replace it without a
  // weekly percent. A reading exactly at now would land at index 12, so it counts in the last
  // bucket, 11.
  Percents expected(12);
  expected[0] = 5;
  expected[1] = 31;
  expected[11] = 44;
  EXPECT_EQ(weeklyTrend(list, kNow, window, 12), expected);
  EXPECT_EQ(weeklyTrend({}, kNow, window, 12), Percents(12));
  // A window of zero length, like a NaN time below, still gives the requested number of buckets,
  // all empty; only a count of zero or less gives an empty list.
  EXPECT_EQ(weeklyTrend(list, kNow, 0, 3), Percents(3));
  EXPECT_TRUE(weeklyTrend(list, kNow, window, 0).empty());
  EXPECT_TRUE(weeklyTrend(list, kNow, window, -2).empty());
  EXPECT_EQ(weeklyTrend(list, std::numeric_limits<double>::quiet_NaN(), window, 2), Percents(2));
}

}  // namespace
