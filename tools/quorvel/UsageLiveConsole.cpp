/*
 * Turns the tracker's provider list, Copilot card and Codex reset count into console lines. Each
 * status is a variant: the helpers test its alternatives in turn, print the data of those that
 * carry some, and let a final return cover whatever is left. Nothing is printed here; the callers
 * receive strings and add their own prefix.
 */
#include "tools/quorvel/UsageLiveConsole.h"

#include "platform/Clock.h"
#include "usage/CopilotCardMath.h"
#include "usage/UsageProviders.h"
#include "usage/UsageTrackerController.h"

#include <cmath>
#include <variant>

namespace {

using usage::ApiBillingCardState;
using usage::ProviderConnectionStatus;

// `now` is passed in so that the age of the last update is worked out against the caller's single
// clock reading.
std::string statusText(const ProviderConnectionStatus& status, double now) {
  if (const auto* connected = std::get_if<ProviderConnectionStatus::Connected>(&status.kind)) {
    return "connected (Updated " + usage::lastUpdatedLabel(connected->lastUpdated, now) + ")";
  }
  if (const auto* unavailable = std::get_if<ProviderConnectionStatus::Unavailable>(&status.kind)) {
    return "unavailable \"" + unavailable->reason + "\"";
  }
  if (std::holds_alternative<ProviderConnectionStatus::Idle>(status.kind)) return "idle";
  if (std::holds_alternative<ProviderConnectionStatus::Disabled>(status.kind)) return "disabled";
  // Reached by any alternative not tested above, so a newly added status would also read "plan not
  // set" until it gets its own test.
  return "plan not set";
}

// An empty optional means there is no card at all, which is reported differently from a card that
// has no data yet.
std::string copilotText(const std::optional<ApiBillingCardState>& state) {
  if (!state) return "no card";
  if (const auto* usage = std::get_if<ApiBillingCardState::Usage>(&state->kind)) {
    std::string text = "$" + usage::CopilotCardMath::apiBillingGrouped(usage->spendUSD, 2) + " spent, " +
                       usage::CopilotCardMath::apiBillingGrouped(usage->usedQuantity, 0) + " used";
    // Allowance and percent are independent optionals. With 300 and 40 the text gains " of 300
    // (40%)"; with only the percent it gains " (40%)".
    if (usage->allowance) text += " of " + std::to_string(*usage->allowance);
    if (usage->usedPercent) text += " (" + std::to_string(*usage->usedPercent) + "%)";
    return text + ", plan " + usage->planLabel;
  }
  if (const auto* auth = std::get_if<ApiBillingCardState::AuthFailure>(&state->kind)) {
    return "couldn't load (HTTP " + std::to_string(auth->status) + ")";
  }
  if (const auto* limited = std::get_if<ApiBillingCardState::RateLimited>(&state->kind)) {
    // The retry time is optional, so the minutes are added only when they are known.
    return limited->retryMinutes ? "rate-limited, retry ~" + std::to_string(*limited->retryMinutes) + "m" : "rate-limited";
  }
  if (std::holds_alternative<ApiBillingCardState::OrgBilledOrNoUsage>(state->kind)) return "org-billed or no usage";
  if (std::holds_alternative<ApiBillingCardState::NotConnected>(state->kind)) return "not connected";
  return "no data yet";
}

}  // namespace

std::vector<std::string> UsageLiveConsole::providerLines(const usage::UsageTrackerController& tracker) {
  // Read once before the loop, so all providers' ages are relative to the same moment.
  const double now = platform::Clock::now();
  std::vector<std::string> lines;
  for (const auto& d : tracker.providerDescriptors()) {
    std::string line = d.id + " \"" + d.displayName + "\" " + std::string(rawValue(d.sourceType)) + ": " +
                       statusText(d.status, now) + ", " + (d.isEnabled ? "on" : "off") + ", " +
                       (d.isAvailable ? "available" : "not available");
    if (!d.sourceDetail.empty()) line += ", \"" + d.sourceDetail + "\"";
    lines.push_back(std::move(line));
  }
  return lines;
}

std::vector<std::string> UsageLiveConsole::stateLines(const usage::UsageTrackerController& tracker) {
  // An absent count prints "none", while a count of zero prints "0 banked".
  const auto resets = tracker.codexResetsAvailable();
  return {"copilot: " + copilotText(tracker.copilotCardState()),
          "codex resets: " + (resets ? std::to_string(*resets) + " banked" : std::string("none"))};
}
