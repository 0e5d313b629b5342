#pragma once

#include "platform/Time.h"
#include "usage/Health.h"
#include "usage/UsageCardModel.h"
#include "usage/UsageMetric.h"

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace usage {

// The pure rules of the popover's panel model: percent texts, health, the status pill, the
// metric filter, the section split and the reset clocks.
namespace UsagePanelLogic {

struct PercentParts {
  std::string bigNumber;
  std::string caption;
  double fraction = 0;
  friend bool operator==(const PercentParts&, const PercentParts&) = default;
};
// The used percent, or what remains (never below 0) with "Free" when `remaining`.
[[nodiscard]] PercentParts percentParts(int usedPercent, bool remaining);

// Critical from 90, warning from 70, otherwise ok.
[[nodiscard]] Health health(int percent);

// "42m" under an hour, "2h 05m" beyond; negatives count as 0 and huge values saturate.
[[nodiscard]] std::string formatDuration(double seconds);

struct Status {
  std::string text;
  Health health = Health::neutral;
  friend bool operator==(const Status&, const Status&) = default;
};
// The pill from the highest percent read: "-" without any.
[[nodiscard]] Status status(const std::vector<int>& severityPercents);

// The metric a card stands for, by its label and group; none for other cards.
[[nodiscard]] std::optional<UsageMetric> cardMetric(const UsageCardModel& card);
// Drops the cards whose metric is not enabled; the others keep their order.
[[nodiscard]] std::vector<UsageCardModel> filterMetrics(std::vector<UsageCardModel> cards,
                                                        const std::set<UsageMetric>& enabled);
// The subscription section's cards first, then the API section's, each in the order given.
[[nodiscard]] std::vector<UsageCardModel> sectionOrder(const std::vector<UsageCardModel>& cards);

// "Resets 9am Mon", "Resets 9:30pm Mon" in the local time zone.
[[nodiscard]] std::string weeklyResetText(platform::Date reset);
// The user's short weekday and time ("Mon 9:30 PM" or "Mon 21:30", by locale), local time.
[[nodiscard]] std::string resetClockText(platform::Date reset);
// Makes the format resetClockText uses ahead of its first use; any thread.
void prepareResetClock();

}  // namespace UsagePanelLogic
}  // namespace usage
