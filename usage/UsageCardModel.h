#pragma once

#include "usage/AIUsageSection.h"
#include "usage/Health.h"
#include "usage/SourceBadge.h"
#include "usage/UsageProviderKind.h"

#include <optional>
#include <string>

namespace usage {

// One card of the usage popover, as its builder fills it and its card view draws it.
struct UsageCardModel {
  std::string symbol;
  std::string label;
  std::string bigNumber;
  std::string caption;
  // The ring's share from 0 to 1; none draws the symbol instead.
  std::optional<double> fraction;
  Health health = Health::neutral;
  // When present and not empty it takes the caption's line and the caption moves below.
  std::optional<std::string> resetText;
  std::optional<SourceBadge> badge;
  UsageProviderKind group = UsageProviderKind::claude;
  std::optional<std::string> tooltip;
  std::optional<int> severityPercent;
  std::optional<AIUsageSection> sectionOverride;
  std::optional<AIUsageDataMode> dataModeOverride;
  std::optional<std::string> providerTitleOverride;
};

}  // namespace usage
