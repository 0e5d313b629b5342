/*
 * Fills the fixed texts of a status card from a provider and a scanning flag. The provider's title
 * is first recased, because both tooltips use it in mid-sentence.
 */
#include "usage/UsageCardModel.h"

namespace usage {
namespace {

// The group's title as running text names it: "Claude", "Codex", "Copilot".
std::string providerName(UsageProviderKind group) {
  std::string name(upperCaseTitle(group));
  // Starts at 1 so the first letter keeps its capital: "CODEX" becomes "Codex".
  for (std::size_t i = 1; i < name.size(); ++i) {
    if (name[i] >= 'A' && name[i] <= 'Z') name[i] = static_cast<char>(name[i] - 'A' + 'a');
  }
  return name;
}

}  // namespace

UsageCardModel providerStatusCard(UsageProviderKind group, bool scanning) {
  const std::string name = providerName(group);
  UsageCardModel card;
  // Neither path sets a fraction, so the card view draws this symbol in place of a ring.
  card.symbol = "clock.arrow.circlepath";
  card.label = "STATUS";
  card.health = Health::neutral;
  card.group = group;
  if (scanning) {
    card.bigNumber = "\u2026";
    card.caption = "Scanning\u2026";
    card.tooltip = "Reading " + name + "'s local usage logs - this fills in a moment after launch.";
    return card;
  }
  card.bigNumber = "-";
  card.caption = "No Data Yet";
  card.tooltip = "No " + name + " usage detected yet. Quorvel reads this from " + name +
                 "'s local logs on your Mac; it fills in once there's activity to report.";
  return card;
}

}  // namespace usage
