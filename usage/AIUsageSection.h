#pragma once

#include "app/RawValue.h"

// The popover group a usage card is filed under.
enum class AIUsageSection { apiUsage, subscriptionUsage };

template <>
struct RawValues<AIUsageSection> {
  static constexpr RawValueTable<AIUsageSection, 2> cases{{
      {AIUsageSection::apiUsage, "apiUsage"},
      {AIUsageSection::subscriptionUsage, "subscriptionUsage"},
  }};
};

// Where a card's numbers come from.
enum class AIUsageDataMode { automaticAPI, automaticLocal, manual };

template <>
struct RawValues<AIUsageDataMode> {
  static constexpr RawValueTable<AIUsageDataMode, 3> cases{{
      {AIUsageDataMode::automaticAPI, "automaticAPI"},
      {AIUsageDataMode::automaticLocal, "automaticLocal"},
      {AIUsageDataMode::manual, "manual"},
  }};
};
