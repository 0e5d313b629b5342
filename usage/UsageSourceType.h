/*
 * Lists the origins a provider's usage figures can have and pairs each enumerator with its raw
 * string.
 */
#pragma once

#include "app/RawValue.h"

namespace usage {

// Where a provider's numbers come from.
enum class UsageSourceType { terminalLog, apiBilling, manualPlan, emailInvoice, localDatabase };

}  // namespace usage

template <>
struct RawValues<usage::UsageSourceType> {
  // The 5 counts the rows, so a new enumerator needs its own row and a higher count.
  static constexpr RawValueTable<usage::UsageSourceType, 5> cases{{
      {usage::UsageSourceType::terminalLog, "terminalLog"},
      {usage::UsageSourceType::apiBilling, "apiBilling"},
      {usage::UsageSourceType::manualPlan, "manualPlan"},
      {usage::UsageSourceType::emailInvoice, "emailInvoice"},
      {usage::UsageSourceType::localDatabase, "localDatabase"},
  }};
};
