#pragma once

#include "app/RawValue.h"

namespace usage {

// The popover group a usage card is filed under.
enum class AIUsageSection { apiUsage, subscriptionUsage };

// Where a card's numbers come from.
enum class AIUsageDataMode { automaticAPI, automaticLocal, manual };

}  // namespace usage

template <>
struct RawValues<usage::AIUsageSection> {
  static constexpr RawValueTable<usage::AIUsageSection, 2> cases{{
      {usage::AIUsageSection::apiUsage, "apiUsage"},
      {usage::AIUsageSection::subscriptionUsage, "subscriptionUsage"},
  }};
};

template <>
struct RawValues<usage::AIUsageDataMode> {
  static constexpr RawValueTable<usage::AIUsageDataMode, 3> cases{{
      {usage::AIUsageDataMode::automaticAPI, "automaticAPI"},
      {usage::AIUsageDataMode::automaticLocal, "automaticLocal"},
      {usage::AIUsageDataMode::manual, "manual"},
  }};
};
