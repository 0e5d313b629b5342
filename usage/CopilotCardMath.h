#pragma once

#include "platform/Time.h"
#include "usage/ApiBillingCardState.h"
#include "usage/CopilotTokenShape.h"
#include "usage/UsageCardModel.h"
#include "usage/UsageProviderKind.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class Calendar;
}

namespace usage {

// The Copilot cards and their numbers: the allowance's monthly reset, the grouped number
// form, the cards of each state, and the shape check of a pasted token.
namespace CopilotCardMath {

// The start of the month after the one holding `after`, both taken in UTC whatever the
// calendar's own zone.
[[nodiscard]] std::optional<platform::Date> copilotResetDate(platform::Date after, const platform::Calendar& calendar);

// "1,234.50": a point for the decimals, commas between thousands, never the user's locale.
[[nodiscard]] std::string apiBillingGrouped(double value, int fractionDigits);

// One card per state; a usage state gives the spend card and, with an allowance, the plan card.
[[nodiscard]] std::vector<UsageCardModel> apiBillingCards(UsageProviderKind group, const ApiBillingCardState& state,
                                                          const std::optional<std::string>& resetText);

[[nodiscard]] CopilotTokenShape copilotTokenShape(std::string_view token);

}  // namespace CopilotCardMath
}  // namespace usage
