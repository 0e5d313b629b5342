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

  // The reset wording takes the caption's line only when it has text.
  bool showsResetLine() const { return resetText && !resetText->empty(); }
  // A token count: no ring, and the caption is shown upper-cased after the label.
  bool isTokenCount() const { return !fraction && caption == "Tokens"; }
  // The provider header the card is listed under; cards in a row with the same one share it.
  std::string providerTitle() const {
    return providerTitleOverride ? *providerTitleOverride : std::string(upperCaseTitle(group));
  }
  AIUsageSection section() const {
    if (sectionOverride) return *sectionOverride;
    return group == UsageProviderKind::copilot ? AIUsageSection::apiUsage : AIUsageSection::subscriptionUsage;
  }
  AIUsageDataMode dataMode() const {
    if (dataModeOverride) return *dataModeOverride;
    return group == UsageProviderKind::copilot ? AIUsageDataMode::automaticAPI : AIUsageDataMode::automaticLocal;
  }
};

// The placeholder card of a provider shown without a reading of its own: "Scanning…" while
// the first scan is still running, "No Data Yet" after it.
[[nodiscard]] UsageCardModel providerStatusCard(UsageProviderKind group, bool scanning);

}  // namespace usage
