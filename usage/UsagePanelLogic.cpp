/*
 * Turns readings into the texts, health levels and card order that the popover shows. The percent,
 * duration, status and card functions depend on their arguments alone. The reset clock differs:
 * resetClockText and prepareResetClock share one cached date format behind a lock, rebuilt when
 * the user's locale changes. Reset times that are not finite give an empty text.
 */
#include "usage/UsagePanelLogic.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fmt/format.h>

#include "platform/DateFormat.h"
#include "platform/Locale.h"

#include <memory>
#include <mutex>

namespace usage {

namespace {

// Far past any reset a reading names; the clamp only keeps the conversion defined.
constexpr double kLargestSeconds = 4.0e15;

// The part must not be empty: an empty one is found at every position and the loop would not end.
void removeAll(std::string& text, std::string_view part) {
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at)) text.erase(at, part.size());
}

}  // namespace

UsagePanelLogic::PercentParts UsagePanelLogic::percentParts(int usedPercent, bool remaining) {
  // At 37 used, the remaining form gives "63%", "Free" and 0.63. The used form has no upper cap,
  // so 120 gives "120%" and a fraction of 1.2.
  const int value = remaining ? std::max(0, 100 - usedPercent) : usedPercent;
  return {std::to_string(value) + "%", remaining ? "Free" : "Used", value / 100.0};
}

Health UsagePanelLogic::health(int percent) {
  if (percent >= 90) return Health::critical;
  if (percent >= 70) return Health::warn;
  return Health::ok;
}

std::string UsagePanelLogic::formatDuration(double seconds) {
  // Infinity and NaN become 0, unlike large finite values, which are clamped. 7,509 seconds give 2
  // hours and 309 seconds over, shown as "2h 05m".
  const double bounded = std::isfinite(seconds) ? std::clamp(seconds, 0.0, kLargestSeconds) : 0.0;
  const auto s = static_cast<std::int64_t>(bounded);
  if (s < 3600) return std::to_string(s / 60) + "m";
  return fmt::format("{}h {:02}m", s / 3600, s % 3600 / 60);
}

UsagePanelLogic::Status UsagePanelLogic::status(const std::vector<int>& severityPercents) {
  if (severityPercents.empty()) return {"-", Health::neutral};
  // The limits below are the same as in health(), so the two must change together; only the pill
  // has a neutral state for no readings.
  const int top = *std::max_element(severityPercents.begin(), severityPercents.end());
  if (top >= 90) return {"CRITICAL", Health::critical};
  if (top >= 70) return {"WARNING", Health::warn};
  return {"HEALTHY", Health::ok};
}

std::optional<UsageMetric> UsagePanelLogic::cardMetric(const UsageCardModel& card) {
  // Labels are matched exactly, and a Codex card never reaches the Claude table, so a Codex card
  // labelled "WEEKLY" has no metric.
  if (card.group == UsageProviderKind::codex) {
    if (card.label == "CODEX 5H") return UsageMetric::codexFiveHour;
    if (card.label == "CODEX WK") return UsageMetric::codexWeekly;
    return std::nullopt;
  }
  static const std::pair<const char*, UsageMetric> kClaude[] = {
      {"SESSION", UsageMetric::claudeSession},     {"WEEKLY", UsageMetric::claudeWeekly},
      {"SONNET", UsageMetric::claudeSonnet},       {"OPUS", UsageMetric::claudeOpus},
      {"FABLE", UsageMetric::claudeFable},         {"INPUT", UsageMetric::claudeInput},
      {"OUTPUT", UsageMetric::claudeOutput},       {"CACHE WRITE", UsageMetric::claudeCacheWrite},
      {"CACHE READ", UsageMetric::claudeCacheRead},
  };
  for (const auto& [label, metric] : kClaude) {
    if (card.label == label) return metric;
  }
  return std::nullopt;
}

std::vector<UsageCardModel> UsagePanelLogic::filterMetrics(std::vector<UsageCardModel> cards,
                                                           const std::set<UsageMetric>& enabled) {
  std::erase_if(cards, [&enabled](const UsageCardModel& card) {
    const auto metric = cardMetric(card);
    // A card that stands for no metric has no switch, so it stays whatever is enabled.
    return metric && !enabled.contains(*metric);
  });
  return cards;
}

std::vector<UsageCardModel> UsagePanelLogic::sectionOrder(const std::vector<UsageCardModel>& cards) {
  std::vector<UsageCardModel> out;
  out.reserve(cards.size());
  // One pass per section brings its cards together; the popover starts a new group header at each
  // change of section, so mixed cards would repeat headers.
  for (const AIUsageSection section : {AIUsageSection::subscriptionUsage, AIUsageSection::apiUsage}) {
    for (const auto& card : cards) {
      if (card.section() == section) out.push_back(card);
    }
  }
  return out;
}

std::string UsagePanelLogic::weeklyResetText(platform::Date reset) {
  if (!std::isfinite(reset)) return {};
  platform::DateFormat format("h:mma EEE");
  format.setAMSymbol("am");
  format.setPMSymbol("pm");
  std::string text = format.format(reset);
  if (text.empty()) return {};
  // "9:00am Mon" becomes "9am Mon", while "9:30pm Mon" has nothing to cut.
  removeAll(text, ":00");
  return "Resets " + text;
}

namespace {

// Making the format costs milliseconds, most of it reading the locale's data: one format is
// kept for every thread (a format is not safe to share without the lock) while the user's
// locale stays the same, and made at start on a worker.
struct ResetClock {
  std::mutex lock;
  std::string locale;
  std::unique_ptr<platform::DateFormat> format;
};

ResetClock& resetClock() {
  static ResetClock* const made = new ResetClock();  // never destroyed: a worker may use it at exit
  return *made;
}

// With the lock held.
platform::DateFormat& currentResetFormat(ResetClock& clock) {
  // Read on every call, so a changed locale takes effect at the next text.
  std::string locale = platform::Locale::currentIdentifier();
  if (!clock.format || clock.locale != locale) {
    clock.format = std::make_unique<platform::DateFormat>(platform::DateFormat::Template{"EEE jmm"});
    clock.locale = std::move(locale);
  }
  return *clock.format;
}

}  // namespace

std::string UsagePanelLogic::resetClockText(platform::Date reset) {
  if (!std::isfinite(reset)) return {};
  ResetClock& clock = resetClock();
  const std::lock_guard held(clock.lock);
  // Formatting is done before the lock is released, because the reference is to the shared format.
  return currentResetFormat(clock).format(reset);
}

// Holds the same lock, so a resetClockText call that comes meanwhile waits for this format instead
// of making a second one.
void UsagePanelLogic::prepareResetClock() {
  ResetClock& clock = resetClock();
  const std::lock_guard held(clock.lock);
  (void)currentResetFormat(clock);
}

}  // namespace usage
