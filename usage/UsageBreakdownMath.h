#pragma once

#include "platform/Time.h"
#include "usage/TokenBreakdown.h"
#include "usage/UsageBreakdown.h"
#include "usage/UsageBreakdownDisplay.h"
#include "usage/UsageBucket.h"
#include "usage/UsageEntry.h"
#include "usage/UsageEntryRange.h"
#include "usage/UsageRange.h"

#include <functional>
#include <optional>
#include <span>
#include <string>

namespace platform {
class Calendar;
}

namespace usage {

// Tokens of a chosen range: totals, per model, per bar, and their ready-to-draw texts.
// Pure: the clock and the calendar are arguments.
namespace UsageBreakdownMath {

// The entries stamped from `now - window` to `now`, both ends included, summed overall, by
// model label and by bucket of the calendar.
[[nodiscard]] UsageBreakdown usageBreakdown(UsageEntryRange entries, platform::Date now, double window,
                                            UsageBucket bucket, const platform::Calendar& calendar);

// Texts, fractions and flags of a breakdown; the caller labels the bars.
[[nodiscard]] UsageBreakdownDisplay breakdownDisplay(const UsageBreakdown& breakdown, UsageRange range,
                                                     const std::function<std::string(platform::Date)>& dayLabel);

[[nodiscard]] UsageRingModel usageRingModel(const TokenBreakdown& tokens);

// A model id's family and version: "claude-opus-4-1-20250805" gives "Opus 4.1"; no model
// gives "Other"; an id of no known family is kept as it is.
[[nodiscard]] std::string claudeModelLabel(const std::optional<std::string>& model);

}  // namespace UsageBreakdownMath
}  // namespace usage
