/*
 * Checks the texts and row values that the usage history logic derives from raw numbers: token
 * details, weekly shares, peaks, session ranges, bar labels and trend captions. The later tests
 * feed an Inputs value through historyModel and read the finished display model, while the earlier
 * ones call the formatting functions directly. The fixture supplies a calendar and a fixed evening
 * "now", so relative labels such as "Yesterday" do not depend on when the test runs. Expected
 * weekdays and hours that vary with the zone are built with the same date formatter instead of
 * being written out.
 */
#include "usage/UsageHistoryModelLogic.h"

#include "platform/Calendar.h"
#include "platform/DateFormat.h"

#include <gtest/gtest.h>

using namespace usage;
namespace Logic = usage::UsageHistoryModelLogic;

namespace {

// The fields depend on their order: midnight needs the calendar and now needs midnight, and C++
// initialises members in the order they are declared.
class UsageHistoryModelLogicTest : public ::testing::Test {
 protected:
  platform::Calendar calendar = platform::Calendar::current();
  // 8 PM on a fixed day, in the calendar's zone.
  platform::Date midnight = *calendar.startOfDay(820454400 + 43200);
  // This adds elapsed seconds, so it reads 8 PM only while no clock change falls between midnight
  // and evening.
  platform::Date now = midnight + 20 * 3600;

  // Goes back by calendar days and only then adds the hours, so a day of 23 or 25 hours still
  // lands on the right date. at(1, 10) is 10 AM yesterday.
  platform::Date at(int daysBack, int hour) const { return *calendar.addingDays(midnight, -daysBack) + hour * 3600.0; }
};

TEST_F(UsageHistoryModelLogicTest, SessionRowTexts) {
  // Thousands are cut, not rounded: 999999 stays "999k tokens" and never turns into "1000k". Zero
  // gives no text at all, which differs from an empty string.
  const std::pair<std::int64_t, std::optional<std::string>> details[] = {
      {0, std::nullopt},          {999, "999 tokens"},         {1000, "1k tokens"},
      {12345, "12k tokens"},      {2500000, "2.5M tokens"},    {999999, "999k tokens"},
  };
  for (const auto& [total, text] : details) EXPECT_EQ(Logic::tokenDetail(total), text) << total;

  struct Share {
    std::int64_t used;
    std::optional<double> cap;
    const char* text;
  };
  // Shares are rounded to whole percents, so 375 of 1000 (37.5%) reads 38% and 996 reads 100%. A
  // share that is above zero but tiny, such as 4 of 1000, reads "<1%" so that it does not look
  // like nothing. Use beyond the cap stops at 100%. Zero use, an absent cap and a cap of zero give
  // a dash, the last of these avoiding a division by zero.
  const Share shares[] = {
      {4, 1000, "\u2248<1% wk"},  {375, 1000, "\u224838% wk"}, {996, 1000, "\u2248100% wk"},
      {2500, 1000, "\u2248100% wk"}, {0, 1000, "-"},           {5, std::nullopt, "-"},
      {5, 0.0, "-"},
  };
  for (const Share& s : shares) EXPECT_EQ(Logic::weeklyShareText(s.used, s.cap), s.text) << s.used;

  RecentSessionRow measured;
  measured.peakPercent = 41;
  RecentSessionRow estimated = measured;
  estimated.peakIsEstimated = true;
  // The flag suppresses estimated peaks only: a measured 41% reads the same either way, while an
  // estimated one carries the approximation sign or becomes a dash. A row with no peak is a dash
  // even with the flag off.
  EXPECT_EQ(Logic::peakText(measured, false), "41%");
  EXPECT_EQ(Logic::peakText(measured, true), "41%");
  EXPECT_EQ(Logic::peakText(estimated, false), "\u224841%");
  EXPECT_EQ(Logic::peakText(estimated, true), "-");
  EXPECT_EQ(Logic::peakText(RecentSessionRow{}, false), "-");
}

TEST_F(UsageHistoryModelLogicTest, SessionRangeLabels) {
  auto windowed = [&](platform::Date start, platform::Date end) {
    RecentSessionRow row;
    row.windowStart = start;
    row.windowEnd = end;
    return row;
  };
  // These rows have no window, so their label has to come from the last activity, given here as
  // seconds before now.
  auto idle = [&](double ago, bool current = false) {
    RecentSessionRow row;
    row.lastActivity = now - ago;
    row.isCurrent = current;
    return row;
  };
  // Three days back is too far for "Yesterday", so the label needs a weekday name, which is
  // computed here for the calendar's zone.
  const std::string weekday = platform::DateFormat::format(at(3, 14), "EEE", calendar.timeZoneIdentifier());
  // A range within one half of the day names AM or PM once, while 10 to 15 o'clock crosses noon
  // and needs both. For idle rows, 5400 seconds is an hour and a half and is cut to "1h ago".
  // Thirty hours before 8 PM is 2 PM the day before, hence "Yesterday", and fifty hours reaches 6
  // PM two days back.
  const std::pair<RecentSessionRow, std::string> cases[] = {
      {windowed(at(0, 14), at(0, 19)), "2\u20137 PM"},
      {windowed(at(0, 10), at(0, 15)), "10 AM\u20133 PM"},
      {windowed(at(1, 10), at(1, 15)), "Yesterday 10 AM\u20133 PM"},
      {windowed(at(3, 14), at(3, 19)), weekday + " 2\u20137 PM"},
      {idle(10, true), "Now"},
      {idle(600), "Just now"},
      {idle(5400), "1h ago"},
      {idle(30 * 3600.0), "Yesterday"},
      {idle(50 * 3600.0), "2d ago"},
  };
  for (const auto& [row, label] : cases) EXPECT_EQ(Logic::sessionRangeLabel(row, now, calendar), label) << label;
}

TEST_F(UsageHistoryModelLogicTest, BarLabelsMarkOnlyTheirTicks) {
  // The labeler is a callable bound to one range and calendar. For a day it marks each sixth hour
  // and returns an empty text between those ticks, as for 3 AM.
  const auto day = Logic::breakdownBarLabeler(UsageRange::day, calendar);
  EXPECT_EQ(day(at(0, 0)), "12a");
  EXPECT_EQ(day(at(0, 6)), "6a");
  EXPECT_EQ(day(at(0, 12)), "12p");
  EXPECT_EQ(day(at(0, 18)), "6p");
  EXPECT_EQ(day(at(0, 3)), "");

  const auto week = Logic::breakdownBarLabeler(UsageRange::week, calendar);
  // A week bar is named even at 3 AM, unlike the ranges of two, three and five days below, which
  // name a day at its midnight and leave noon blank.
  EXPECT_EQ(week(at(0, 3)), platform::DateFormat::format(at(0, 3), "EEE", calendar.timeZoneIdentifier()));

  for (UsageRange range : {UsageRange::twoDays, UsageRange::threeDays, UsageRange::fiveDays}) {
    const auto label = Logic::breakdownBarLabeler(range, calendar);
    EXPECT_EQ(label(at(1, 0)), platform::DateFormat::format(at(1, 0), "EEE", calendar.timeZoneIdentifier()));
    EXPECT_EQ(label(at(1, 12)), "");
  }

  const auto month = Logic::breakdownBarLabeler(UsageRange::month, calendar);
  int labelled = 0;
  for (int back = 0; back < 31; ++back) {
    const platform::Date d = at(back, 0);
    // The day number is read from the date, not from the loop counter, because the 31 days may run
    // over a month's end. Day 10 gets a label and day 11 gets none.
    const int dayOfMonth = std::stoi(platform::DateFormat::format(d, "d", calendar.timeZoneIdentifier()));
    const std::string text = month(d);
    EXPECT_EQ(text.empty(), dayOfMonth % 5 != 0) << dayOfMonth;
    if (!text.empty()) {
      EXPECT_EQ(text, platform::DateFormat::format(d, "M/d", calendar.timeZoneIdentifier()));
      ++labelled;
    }
  }
  EXPECT_GE(labelled, 6);
}

// The texts read the clock of the calendar handed in, whatever zone the process started in:
// a calendar of another zone still marks and names its own midnight, six o'clock and so on.
TEST_F(UsageHistoryModelLogicTest, TextsReadTheCalendarsOwnClock) {
  // The two zones lie on opposite sides of UTC, so the process's own zone can match at most one of
  // them. Code that read the process clock would fail for the other.
  for (const char* zone : {"Asia/Tokyo", "America/Anchorage"}) {
    const platform::Calendar local(zone);
    const platform::Date start = *local.startOfDay(820454400 + 43200);
    const platform::Date evening = start + 20 * 3600;
    const auto day = Logic::breakdownBarLabeler(UsageRange::day, local);
    const std::pair<int, const char*> ticks[] = {{0, "12a"}, {6, "6a"}, {12, "12p"}, {18, "6p"}, {3, ""}};
    for (const auto& [hour, label] : ticks) EXPECT_EQ(day(start + hour * 3600.0), label) << zone << " " << hour;

    RecentSessionRow today;
    today.windowStart = start + 14 * 3600;
    today.windowEnd = start + 19 * 3600;
    EXPECT_EQ(Logic::sessionRangeLabel(today, evening, local), "2\u20137 PM") << zone;
    RecentSessionRow yesterday;
    yesterday.windowStart = *local.addingDays(start, -1) + 10 * 3600;
    yesterday.windowEnd = *yesterday.windowStart + 5 * 3600;
    EXPECT_EQ(Logic::sessionRangeLabel(yesterday, evening, local), "Yesterday 10 AM\u20133 PM") << zone;

    // The oldest two-hour bucket's middle is 23 hours before 8 PM: 9 PM the day before.
    std::vector<std::optional<std::int64_t>> trend(12);
    trend[0] = 41;
    EXPECT_EQ(Logic::weeklyThenText(trend, evening, local), "9 PM \u00b7 41%") << zone;
  }
}

TEST_F(UsageHistoryModelLogicTest, AnEmptyHistoryIsStillCollecting) {
  // Without history the trend still has its twelve slots, all empty, so code that indexes the
  // buckets needs no special case. Being expanded does not create a breakdown when there are no
  // entries.
  const auto model = Logic::historyModel({}, true, UsageRange::week, 6, now, calendar);
  EXPECT_EQ(model.trend, std::vector<std::optional<std::int64_t>>(12));
  EXPECT_TRUE(model.collecting);
  EXPECT_TRUE(model.expanded);
  EXPECT_EQ(model.trendWindowLabel, "Last 24h");
  EXPECT_EQ(model.weeklyNowText, std::nullopt);
  EXPECT_EQ(model.weeklyThenText, std::nullopt);
  EXPECT_TRUE(model.sessions.empty());
  EXPECT_EQ(model.breakdown, std::nullopt);

  Logic::Inputs withView;
  // The live view alone is enough for the current weekly text; no history row is needed.
  withView.claude = ClaudeView{};
  withView.claude->weeklyAllPercent = 33;
  EXPECT_EQ(Logic::historyModel(withView, false, UsageRange::week, 6, now, calendar).weeklyNowText, "33%");
}

TEST_F(UsageHistoryModelLogicTest, TrendTextsComeFromTheOldestAndNewestBuckets) {
  std::vector<UsageHistorySnapshot> history(2);
  // The trend covers the 24 hours before now in twelve buckets of 7200 seconds. This reading lies
  // 21700 seconds in, and 21700 / 7200 is just over 3, so it lands at index 3.
  history[0].at = now - 86400 + 3 * 7200 + 100;  // fourth bucket
  history[0].weeklyAllPercent = 41;
  history[1].at = now - 600;
  history[1].weeklyAllPercent = 44;
  Logic::Inputs in;
  in.history = history;
  const auto model = Logic::historyModel(in, false, UsageRange::week, 6, now, calendar);
  EXPECT_EQ(model.trend[3], 41);
  // The caption names the middle of the oldest filled bucket, not the time of the reading. The
  // reading is from shortly after 2 AM, but 3.5 buckets are seven hours after 8 PM, so the text
  // says 3 AM.
  const std::string then = platform::DateFormat::format(now - 86400 + 3.5 * 7200, "h a", calendar.timeZoneIdentifier());
  EXPECT_EQ(model.weeklyThenText, then + " \u00b7 41%");
  EXPECT_EQ(model.weeklyNowText, "44%");
  EXPECT_FALSE(model.collecting);
}

TEST_F(UsageHistoryModelLogicTest, ALiveViewWithoutSessionPercentHidesEstimatedPeaks) {
  // The block carries no measured percentage, so its peak must be estimated from use against the
  // cap: 500000 of 1000000 is 50%, and of the weekly 10000000 it is 5%. The detail text comes from
  // the token counts instead, here 12345.
  SessionBlock block;
  block.start = now - 3 * 3600;
  block.used = 500000;
  block.lastActivity = now - 60;
  block.tokens.input = 12345;
  const std::vector<SessionBlock> blocks{block};
  Logic::Inputs in;
  in.backfillBlocks = blocks;
  in.sessionCap = 1000000;
  in.cachedWeeklyCapUnits = 10000000;

  auto rows = Logic::historyModel(in, false, UsageRange::week, 6, now, calendar).sessions;
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].peakText, "\u224850%");
  EXPECT_EQ(rows[0].fraction, 0.5);
  EXPECT_EQ(rows[0].detail, "12k tokens");
  EXPECT_EQ(rows[0].weeklyText, "\u22485% wk");

  // Once a live view exists but reports no session percent, the estimate is withheld. The fraction
  // goes along with the text, so no bar is drawn beside a dash.
  in.claude = ClaudeView{};  // live, no session percent
  rows = Logic::historyModel(in, false, UsageRange::week, 6, now, calendar).sessions;
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].peakText, "-");
  EXPECT_EQ(rows[0].fraction, std::nullopt);
}

TEST_F(UsageHistoryModelLogicTest, TheMonthRangeReadsOnlyTheMonthEntries) {
  UsageEntry entry;
  entry.timestamp = now - 3600;
  entry.tokens.input = 10;
  entry.units = 10;
  const std::vector<UsageEntry> entries{entry};
  Logic::Inputs in;
  in.breakdownEntries = entries;
  // The month range does not fall back on the shorter list: with only breakdownEntries filled it
  // has no breakdown, though the same entry serves the week.
  EXPECT_EQ(Logic::historyModel(in, true, UsageRange::month, 6, now, calendar).breakdown, std::nullopt);
  EXPECT_TRUE(Logic::historyModel(in, true, UsageRange::week, 6, now, calendar).breakdown.has_value());
  // A collapsed section gets no breakdown even when entries are there.
  EXPECT_EQ(Logic::historyModel(in, false, UsageRange::week, 6, now, calendar).breakdown, std::nullopt);
  in.monthEntries = entries;
  const auto month = Logic::historyModel(in, true, UsageRange::month, 6, now, calendar).breakdown;
  ASSERT_TRUE(month.has_value());
  EXPECT_FALSE(month->isEmpty);
}

}  // namespace
