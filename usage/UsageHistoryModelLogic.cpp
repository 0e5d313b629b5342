/*
 * Builds the history section's model from recorded readings, log blocks and token entries, and
 * words the texts shown beside them. historyModel drives the rest: it buckets the last day into a
 * trend, joins the sessions, turns each into a row through the text helpers, and adds a breakdown
 * only when expanded. The texts that show a time take their formats from one shared, lock-guarded
 * cache keyed by time zone. A value that cannot be shown becomes a dash, an empty label or an
 * empty optional, depending on the text.
 */
#include "usage/UsageHistoryModelLogic.h"

#include "platform/Calendar.h"
#include "platform/DateFormat.h"
#include "usage/CountMath.h"
#include "usage/UsageBreakdownMath.h"
#include "usage/UsageHistoryMath.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>

namespace usage {

namespace {

constexpr double kTrendWindow = 86400;
constexpr int kTrendBuckets = 12;
// 86400 / 12 gives 7200 seconds, so each trend point covers two hours. weeklyThenText turns an
// index back into a time with it, so it must match the window and count passed to weeklyTrend.
constexpr double kTrendBucketSeconds = kTrendWindow / kTrendBuckets;

// One set per time zone, made on its first use and kept: building an ICU formatter costs far
// more than using one. The texts read the clock of the calendar that decides today, yesterday
// and the marked hours, so a zone change while running cannot set the two apart.
struct Formatters {
  explicit Formatters(const std::string& zone)
      : hourClock("h a", zone), hourOnly("h", zone), meridiem("a", zone), weekday("EEE", zone),
        dayBarLabel("EEE", zone), hourBarLabel("ha", zone), monthBarLabel("M/d", zone), dayOfMonth("d", zone) {}
  platform::DateFormat hourClock;
  platform::DateFormat hourOnly;
  platform::DateFormat meridiem;
  platform::DateFormat weekday;
  platform::DateFormat dayBarLabel;
  platform::DateFormat hourBarLabel;
  platform::DateFormat monthBarLabel;
  platform::DateFormat dayOfMonth;
};

// The returned reference stays valid after the lock is released: entries are never erased, and
// each set sits behind its own pointer.
const Formatters& formatters(const platform::Calendar& calendar) {
  static std::mutex* const lock = new std::mutex();  // never destroyed, as the formatters
  static auto* const made = new std::map<std::string, std::unique_ptr<Formatters>>();
  const std::lock_guard held(*lock);
  // Indexing inserts an empty slot for a new zone. If building the set throws, the slot stays
  // empty and the next call tries again.
  auto& slot = (*made)[calendar.timeZoneIdentifier()];
  if (!slot) slot = std::make_unique<Formatters>(calendar.timeZoneIdentifier());
  return *slot;
}

// "6PM" becomes "6p": the bar labels use one-letter meridiem symbols.
std::string shortMeridiem(std::string text) {
  if (text.ends_with("AM")) return text.substr(0, text.size() - 2) + "a";
  if (text.ends_with("PM")) return text.substr(0, text.size() - 2) + "p";
  return text;
}

// All four kinds count, so tokens written to or read from the cache are part of a session's detail
// text.
std::int64_t tokenTotal(const TokenBreakdown& tokens) {
  return CountMath::add(CountMath::add(tokens.input, tokens.output), CountMath::add(tokens.cacheCreation, tokens.cacheRead));
}

}  // namespace

std::optional<std::string> UsageHistoryModelLogic::weeklyThenText(std::span<const std::optional<std::int64_t>> trend,
                                                                  platform::Date now, const platform::Calendar& calendar) {
  for (std::size_t i = 0; i < trend.size(); ++i) {
    if (!trend[i]) continue;
    // The time shown is the middle of the bucket, not that of the reading inside it. For bucket 0
    // it is now - 86400 + 0.5 * 7200 = now - 82800, or 23 hours ago; for bucket 11 it is one hour
    // ago.
    const platform::Date middle = now - kTrendWindow + (static_cast<double>(i) + 0.5) * kTrendBucketSeconds;
    return formatters(calendar).hourClock.format(middle) + " \u00b7 " + std::to_string(*trend[i]) + "%";
  }
  return std::nullopt;
}

std::optional<std::string> UsageHistoryModelLogic::tokenDetail(std::int64_t total) {
  if (total < 1) return std::nullopt;
  std::string text;
  if (total < 1000) {
    text = std::to_string(total);
  } else if (total < 1000000) {
    // Integer division drops the remainder, so 1999 reads "1k" and 999999 reads "999k". The
    // millions below are rounded to one decimal instead: 2460000 reads "2.5M".
    text = std::to_string(total / 1000) + "k";
  } else {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.1fM", static_cast<double>(total) / 1000000.0);
    text = buffer;
  }
  return text + " tokens";
}

std::string UsageHistoryModelLogic::peakText(const RecentSessionRow& row, bool hideEstimates) {
  if (!row.peakPercent || (hideEstimates && row.peakIsEstimated)) return "-";
  return (row.peakIsEstimated ? "\u2248" : "") + std::to_string(*row.peakPercent) + "%";
}

std::string UsageHistoryModelLogic::weeklyShareText(std::int64_t used, std::optional<double> weeklyCapUnits) {
  // Written as a negated comparison so that a NaN cap also ends in the dash, as do a zero or
  // negative cap and a use below one.
  if (!weeklyCapUnits || !(*weeklyCapUnits > 0) || used < 1) return "-";
  const double share = static_cast<double>(used) / *weeklyCapUnits * 100;
  // An infinite cap passes the check above but makes the share 0, which ends here rather than as
  // "<1%".
  if (!(share > 0)) return "-";
  if (share < 1) return "\u2248<1% wk";
  // Use beyond the cap is held at 100: 1200 used of a cap of 1000 is a share of 120 and reads
  // "≈100% wk".
  return "\u2248" + std::to_string(std::min<std::int64_t>(CountMath::roundedFromDouble(share), 100)) + "% wk";
}

std::function<std::string(platform::Date)> UsageHistoryModelLogic::breakdownBarLabeler(UsageRange range,
                                                                                       const platform::Calendar& calendar) {
  // The returned functions hold their own copy of the calendar, so they stay usable after the
  // caller's calendar is gone.
  const platform::Calendar captured = calendar;
  switch (range) {
    case UsageRange::day:
      return [captured](platform::Date d) -> std::string {
        const auto hour = captured.hourOfDay(d);
        // Labels only bars starting in hours 0, 6, 12 and 18, giving "12a", "6a", "12p" and "6p";
        // the others stay blank, as does one whose hour is unknown.
        if (!hour || *hour % 6 != 0) return "";
        return shortMeridiem(formatters(captured).hourBarLabel.format(d));
      };
    case UsageRange::week:
      return [captured](platform::Date d) { return formatters(captured).dayBarLabel.format(d); };
    case UsageRange::month:
      return [captured](platform::Date d) -> std::string {
        const Formatters& f = formatters(captured);
        const std::string day = f.dayOfMonth.format(d);
        // Labels days 5, 10, 15 and so on up to 30. The empty check must come first, since
        // std::stoi throws on empty text.
        if (day.empty() || std::stoi(day) % 5 != 0) return "";
        return f.monthBarLabel.format(d);
      };
    case UsageRange::twoDays:
    case UsageRange::threeDays:
    case UsageRange::fiveDays:
      return [captured](platform::Date d) -> std::string {
        const auto hour = captured.hourOfDay(d);
        // When a range spans a few days, only a bar starting in the midnight hour carries the
        // weekday, which marks where a new day begins.
        if (!hour || *hour != 0) return "";
        return formatters(captured).dayBarLabel.format(d);
      };
  }
  // Reached when no case matches; the caller still gets a callable function, one that leaves every
  // bar blank.
  return [](platform::Date) { return std::string(); };
}

std::string UsageHistoryModelLogic::sessionRangeLabel(const RecentSessionRow& row, platform::Date now,
                                                      const platform::Calendar& calendar) {
  const Formatters& f = formatters(calendar);
  if (row.windowStart && row.windowEnd) {
    const platform::Date start = *row.windowStart;
    const platform::Date end = *row.windowEnd;
    // The start drops its meridiem when both ends share it: 2 PM to 7 PM reads "2–7 PM", while 10
    // AM to 3 PM keeps both.
    const std::string startPart = f.meridiem.format(start) == f.meridiem.format(end) ? f.hourOnly.format(start)
                                                                                      : f.hourClock.format(start);
    const std::string range = startPart + "\u2013" + f.hourClock.format(end);
    // The day is judged by the window's start, so one running from 11 PM yesterday to 4 AM today
    // reads "Yesterday 11 PM–4 AM". Any result other than 0 or 1 falls through to the weekday.
    const auto daysAgo = calendar.daysBetween(start, now);
    if (daysAgo == 0) return range;
    if (daysAgo == 1) return "Yesterday " + range;
    return f.weekday.format(start) + " " + range;
  }
  if (row.isCurrent) return "Now";
  const double elapsed = now - row.lastActivity;
  // Also catches a last activity later than `now`, where the elapsed time is negative.
  if (elapsed < 3600) return "Just now";
  if (elapsed < 86400) return std::to_string(CountMath::fromDouble(elapsed / 3600)) + "h ago";
  // Counts spans of 86400 seconds, not calendar days as the windowed labels do: 90000 seconds is
  // about 1.04 spans and reads "Yesterday".
  const std::int64_t days = CountMath::fromDouble(elapsed / 86400);
  if (days == 1) return "Yesterday";
  return std::to_string(days) + "d ago";
}

UsageHistoryModel UsageHistoryModelLogic::historyModel(const Inputs& in, bool expanded, UsageRange range,
                                                       std::int64_t sessionLimit, platform::Date now,
                                                       const platform::Calendar& calendar) {
  UsageHistoryModel model;
  model.expanded = expanded;
  model.trend = UsageHistoryMath::weeklyTrend(in.history, now, kTrendWindow, kTrendBuckets);
  model.weeklyThenText = weeklyThenText(model.trend, now, calendar);

  std::optional<std::int64_t> weeklyNow;
  if (in.claude && in.claude->weeklyAllPercent) weeklyNow = *in.claude->weeklyAllPercent;
  // Without a weekly percent in the live view, the newest trend bucket holding a value stands in.
  // The walk runs backwards and stops at the first hit: none, 40, 43, none gives "43%".
  for (auto point = model.trend.rbegin(); !weeklyNow && point != model.trend.rend(); ++point) weeklyNow = *point;
  if (weeklyNow) model.weeklyNowText = std::to_string(*weeklyNow) + "%";

  const auto rows = UsageHistoryMath::backfilledSessions(in.backfillBlocks, in.history, now, in.sessionCap,
                                                         UsageHistoryMath::kWindowHours, UsageHistoryMath::kSessionEpsilon,
                                                         sessionLimit);
  // A live view that lacks a headline percent turns estimated peaks into dashes; measured peaks
  // still show.
  const bool hideEstimates = in.claude && in.claude->source == ClaudeSource::live && !in.claude->headlinePercent;
  for (const RecentSessionRow& r : rows) {
    UsageHistorySessionRow row;
    row.label = sessionRangeLabel(r, now, calendar);
    row.detail = tokenDetail(tokenTotal(r.tokens));
    row.peakText = peakText(r, hideEstimates);
    row.weeklyText = weeklyShareText(r.used, in.cachedWeeklyCapUnits);
    // peakText returns the dash whenever the peak is missing, so any other text guarantees that
    // peakPercent can be dereferenced. A peak of 41 gives 0.41.
    if (row.peakText != "-") row.fraction = static_cast<double>(*r.peakPercent) / 100.0;
    row.isCurrent = r.isCurrent;
    row.sampleCount = r.sampleCount;
    model.sessions.push_back(std::move(row));
  }

  if (expanded) {
    // Only the month range reads monthEntries; every other range shares breakdownEntries, and the
    // window passed below selects the span.
    const auto entries = range == UsageRange::month ? in.monthEntries : in.breakdownEntries;
    if (!entries.empty()) {
      const auto breakdown = UsageBreakdownMath::usageBreakdown(entries, now, rangeWindow(range), rangeBucket(range), calendar);
      model.breakdown = UsageBreakdownMath::breakdownDisplay(breakdown, range, breakdownBarLabeler(range, calendar));
    }
  }
  // Must follow the filling of both trend and sessions, since it reads the finished lists.
  model.collecting = UsageHistoryModel::isCollecting(model.trend, model.sessions);
  model.trendWindowLabel = "Last 24h";
  return model;
}

// Fills the cache for the current zone only; another zone's set is still built when a text first
// needs it.
void UsageHistoryModelLogic::prepareFormatters() { (void)formatters(platform::Calendar::current()); }

}  // namespace usage
