#pragma once

#include "usage/Health.h"
#include "usage/UsageCardModel.h"
#include "usage/UsageHistoryModel.h"

#include <optional>
#include <string>
#include <vector>

namespace usage {

// The usage popover's whole content.
struct UsagePanelModel {
  // The shown Claude reading's plan; none when no Claude reading is shown.
  std::optional<std::string> planLabel;
  std::string statusText;
  Health statusHealth = Health::neutral;
  // None before the first scan.
  std::optional<std::string> updatedText;
  std::optional<std::string> note;
  std::vector<UsageCardModel> cards;
  // Shown in place of the cards; none whenever there is a card.
  std::optional<std::string> emptyMessage;
  std::optional<UsageHistoryModel> history;
  bool showExplainer = true;
};

}  // namespace usage
