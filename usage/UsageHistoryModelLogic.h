#pragma once

#include "platform/Time.h"
#include "usage/ClaudeView.h"
#include "usage/RecentSessionRow.h"
#include "usage/SessionBlock.h"
#include "usage/UsageEntry.h"
#include "usage/UsageEntryRange.h"
#include "usage/UsageHistoryModel.h"
#include "usage/UsageHistorySnapshot.h"
#include "usage/UsageRange.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

namespace platform {
class Calendar;
}

namespace usage {

// The history section's model and its texts: the weekly trend of the last day, the recent
// sessions with their labels and shares, and the token breakdown of a range. Pure: the time
// and the calendar are arguments; the date formatters are made once per time zone, in
// en_US_POSIX, and every text reads the calendar's zone.
namespace UsageHistoryModelLogic {

struct Inputs {
  std::span<const UsageHistorySnapshot> history;
  std::optional<ClaudeView> claude;
  std::span<const SessionBlock> backfillBlocks;
  std::optional<double> cachedWeeklyCapUnits;
  UsageEntryRange breakdownEntries;
  UsageEntryRange monthEntries;
  std::optional<std::int64_t> sessionCap;
};

[[nodiscard]] UsageHistoryModel historyModel(const Inputs& in, bool expanded, UsageRange range, std::int64_t sessionLimit,
                                             platform::Date now, const platform::Calendar& calendar);

// "9 AM · 41%" for the oldest trend bucket with a value; none when no bucket has one.
[[nodiscard]] std::optional<std::string> weeklyThenText(std::span<const std::optional<std::int64_t>> trend,
                                                        platform::Date now, const platform::Calendar& calendar);
// "12k tokens", "2.5M tokens"; none below one token.
[[nodiscard]] std::optional<std::string> tokenDetail(std::int64_t total);
// "41%", "≈38%", or "-" for no peak or an estimate hidden behind a live reading.
[[nodiscard]] std::string peakText(const RecentSessionRow& row, bool hideEstimates);
// "≈<1% wk", "≈38% wk" (at most "≈100% wk"), or "-" without a calibrated cap or use.
[[nodiscard]] std::string weeklyShareText(std::int64_t used, std::optional<double> weeklyCapUnits);

// The label under a breakdown bar starting at a date, in the calendar's zone.
[[nodiscard]] std::function<std::string(platform::Date)> breakdownBarLabeler(UsageRange range,
                                                                             const platform::Calendar& calendar);
// "2–7 PM", "Yesterday 10 AM–3 PM", "Mon 2–7 PM"; without a window "Now", "Just now",
// "1h ago", "Yesterday", "2d ago".
[[nodiscard]] std::string sessionRangeLabel(const RecentSessionRow& row, platform::Date now,
                                            const platform::Calendar& calendar);

// Makes the date formats the model's texts use ahead of their first use; any thread.
void prepareFormatters();

}  // namespace UsageHistoryModelLogic
}  // namespace usage
