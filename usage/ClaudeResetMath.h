#pragma once

#include "platform/Time.h"
#include "usage/ClaudeView.h"

#include <optional>
#include <string_view>

namespace usage {

// Turns the usage screen's reset wording into dates. Clock times are read in the time zone
// the text names in parentheses (an identifier such as Europe/Berlin), else the current one.
namespace ClaudeResetMath {

// "Resets in 2h 30m", "Resets 5pm (Europe/Berlin)": the next such moment after `now`.
[[nodiscard]] std::optional<platform::Date> claudeResetDate(std::string_view text, platform::Date now);
// "Resets Jan 2 at 9am (UTC)": the date from a day before `now` to eight days after it.
[[nodiscard]] std::optional<platform::Date> claudeWeeklyResetDate(std::string_view text, platform::Date now);
// The new live reading, keeping the previous weekly reset text (and, when the new reading
// has no weekly figure, the previous weekly percents) while it is still ahead and names the
// same moment within two minutes.
[[nodiscard]] ClaudeView steadyClaudeWeekly(ClaudeView current, const std::optional<ClaudeView>& previous,
                                            platform::Date now);

}  // namespace ClaudeResetMath
}  // namespace usage
