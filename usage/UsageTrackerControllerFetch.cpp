// The Copilot and Codex live fetches: when each runs, and how each answer is folded in.
#include "usage/UsageTrackerController.h"

#include "app/AppSettings.h"
#include "platform/BackgroundQueue.h"
#include "platform/Calendar.h"
#include "platform/Clock.h"
#include "platform/Defaults.h"
#include "platform/MainQueue.h"
#include "usage/CodexUsageAPI.h"
#include "usage/CopilotBillingAPI.h"
#include "usage/CopilotBillingLogic.h"
#include "usage/AIProvider.h"
#include "usage/CopilotCardMath.h"
#include "usage/CountMath.h"
#include "usage/UsageProviderRegistry.h"
#include "usage/UsageProviders.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

namespace usage {

namespace {

// Seconds between two Copilot fetches, ten minutes, as long as the identity stays the same.
constexpr double kCopilotSpacing = 600;
// Lower bound in seconds for the Codex fetch, whatever refresh rate is set.
constexpr double kShortestCodexSpacing = 120;

// Good means an answer worth keeping through a passing failure. "No usage" counts too, since the
// service did answer.
bool isGood(const std::optional<ApiBillingCardState>& state) {
  return state && (std::holds_alternative<ApiBillingCardState::Usage>(state->kind) ||
                   std::holds_alternative<ApiBillingCardState::OrgBilledOrNoUsage>(state->kind));
}

// Clamps instead of overflowing in the cast: 3,000,000,000 becomes 2,147,483,647.
int saturatedInt(double value) {
  const std::int64_t whole = CountMath::fromDouble(value);
  return static_cast<int>(std::clamp<std::int64_t>(whole, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// Adds up the items into one card state. Spending uses the net amounts and the quantity the gross
// ones, so use covered by the plan still counts towards the percentage.
ApiBillingCardState usageState(const std::vector<CopilotUsageItem>& items, CopilotPlan plan, platform::Date now) {
  ApiBillingCardState::Usage usage;
  for (const CopilotUsageItem& item : items) {
    usage.spendUSD += item.netAmount;
    usage.usedQuantity += item.grossQuantity;
  }
  usage.allowance = allowance(plan);
  usage.planLabel = std::string(label(plan));
  // Not clamped: more than the allowance shows as more than 100 %.
  if (usage.allowance) usage.usedPercent = saturatedInt(std::round(usage.usedQuantity / *usage.allowance * 100));
  usage.resetAt = CopilotCardMath::copilotResetDate(now, platform::Calendar::gregorian());
  return {usage};
}

std::string copilotUsername() {
  // Trimmed, so stray spaces do not look like a new identity, and a name of spaces alone counts as
  // empty.
  return CopilotBillingLogic::trimmed(platform::Defaults::standard().string("settings.copilotUsername").value_or(""));
}

}  // namespace

// The fetch methods build a default reader only where none is set, so readers placed here stay in
// use.
void UsageTrackerController::setLiveReadersForTesting(const std::string& codexOrigin, const std::string& copilotOrigin,
                                                      LiveReaderTimeouts timeouts) {
  codexResetsAPI_ = std::make_shared<CodexUsageAPI>(codexOrigin, timeouts);
  copilotAPI_ = std::make_shared<CopilotBillingAPI>(copilotOrigin, timeouts);
}

// Counts the redraws asked for through here, even if render() then finds no button. Direct calls
// of render() are not counted.
void UsageTrackerController::redraw(int line) {
  ++redrawCount_;
  render(line);
}

// Writes the state to the snapshot and to the tracker's own copy, so the two agree. A missing
// snapshot is created first, so later checks for one succeed even though no scan has filled it.
// The copy has to precede the move.
void UsageTrackerController::setCopilotState(std::optional<ApiBillingCardState> state) {
  if (!snapshot_) snapshot_ = UsageSnapshot{};
  snapshot_->copilot = state;
  copilotCardState_ = std::move(state);
}

// Can be called as often as wanted: it starts a fetch only when Copilot is switched on, a user
// name is set and the spacing has passed. The request runs in the background and its answer
// returns to applyCopilot() on the main queue.
void UsageTrackerController::maybeFetchCopilot() {
  if (!copilotAPI_) copilotAPI_ = std::make_shared<CopilotBillingAPI>();
  const CopilotIdentity identity{AppSettings::shared().flag("settings.copilotApiBillingEnabled", false), copilotUsername()};
  if (identity != copilotIdentity_) {
    copilotIdentity_ = identity;
    // A changed switch or name makes answers still under way outdated; applyCopilot() drops them
    // by this number. Clearing the last fetch time lets the new account be read at once, and its
    // refusals are counted from zero.
    ++copilotGeneration_;
    lastCopilotFetch_.reset();
    copilotConsecutiveAuthFailures_ = 0;
    if (!identity.enabled) {
      // Switching off removes the card, with a redraw only if there was one to remove.
      if (snapshot_ && snapshot_->copilot) {
        setCopilotState(std::nullopt);
        redraw(__LINE__);
      }
      return;
    }
  } else if (!identity.enabled) {
    return;
  }
  // Returns before the time is stamped, so the empty name does not use up the spacing.
  if (identity.username.empty()) return;
  const platform::Date now = platform::Clock::now();
  if (lastCopilotFetch_ && now - *lastCopilotFetch_ < kCopilotSpacing) return;
  // Stamped at the start and not on the answer, so a failed fetch also waits its ten minutes and
  // calls made in the meantime do not start a second one.
  lastCopilotFetch_ = now;
  const std::int64_t generation = copilotGeneration_;
  const CopilotPlan plan = AppSettings::shared().copilotPlan();
  platform::WeakRef<UsageTrackerController> weak(this);
  platform::BackgroundQueue::async(platform::QualityOfService::utility,
                                   [weak, api = copilotAPI_, username = identity.username, plan, generation] {
                                     auto outcome = std::make_shared<CopilotBillingOutcome>(
                                         api->fetch(username, platform::Clock::now()));
                                     platform::MainQueue::async([weak, outcome, plan, generation] {
                                       if (auto* self = weak.get()) self->applyCopilot(*outcome, plan, generation);
                                     });
                                   });
}

// Turns one answer into the next card state. Refusals, rate limits and failures may leave a good
// earlier card standing, while a real answer or a missing connection replaces it.
void UsageTrackerController::applyCopilot(const CopilotBillingOutcome& outcome, CopilotPlan plan, std::int64_t generation) {
  using B = CopilotBillingOutcome;
  // The switch or the name changed after this fetch began, so its answer belongs to an earlier
  // identity.
  if (generation != copilotGeneration_) return;
  // Rate limits and failed requests are in neither branch: they do not add to the refusals and do
  // not reset them, so two refusals with a rate limit between them still count as two.
  if (std::holds_alternative<B::Usage>(outcome.kind) || std::holds_alternative<B::NoUsage>(outcome.kind) ||
      std::holds_alternative<B::NotConnected>(outcome.kind)) {
    copilotConsecutiveAuthFailures_ = 0;
  } else if (std::holds_alternative<B::AuthFailure>(outcome.kind)) {
    copilotConsecutiveAuthFailures_ = CountMath::add(copilotConsecutiveAuthFailures_, 1);
  }
  const std::optional<ApiBillingCardState> previous = snapshot_ ? snapshot_->copilot : std::nullopt;
  const bool previousIsGood = isGood(previous);
  const platform::Date now = platform::Clock::now();
  ApiBillingCardState next;
  if (const auto* usage = std::get_if<B::Usage>(&outcome.kind)) {
    // An answer without items is shown like the explicit "no usage" one, not as a usage card full
    // of zeros.
    next = usage->items.empty() ? ApiBillingCardState{ApiBillingCardState::OrgBilledOrNoUsage{}} : usageState(usage->items, plan, now);
  } else if (const auto* auth = std::get_if<B::AuthFailure>(&outcome.kind)) {
    // A good card survives two refusals in a row and gives way on the third.
    next = copilotConsecutiveAuthFailures_ > 2 || !previousIsGood ? ApiBillingCardState{ApiBillingCardState::AuthFailure{auth->status}}
                                                                  : *previous;
  } else if (const auto* limited = std::get_if<B::RateLimited>(&outcome.kind)) {
    std::optional<int> minutes;
    // Rounds up to whole minutes and never shows less than one: 90 seconds become 2, and 0 seconds
    // become 1. Without a retry time the minutes stay unset.
    if (limited->retryAfter) minutes = std::max(1, saturatedInt(std::ceil(*limited->retryAfter / 60)));
    next = previousIsGood ? *previous : ApiBillingCardState{ApiBillingCardState::RateLimited{minutes}};
  } else if (std::holds_alternative<B::NoUsage>(outcome.kind)) {
    next = {ApiBillingCardState::OrgBilledOrNoUsage{}};
  } else if (std::holds_alternative<B::Failed>(outcome.kind)) {
    next = previousIsGood ? *previous : ApiBillingCardState{ApiBillingCardState::NoDataYet{}};
  } else {
    // Not connected is the one case left, and it replaces even a good card.
    next = {ApiBillingCardState::NotConnected{}};
  }
  // Repeating the same state causes no redraw.
  if (previous == next) return;
  setCopilotState(std::move(next));
  redraw(__LINE__);
}

// Handles the two Codex switches and the timing of one fetch that brings both usage and resets. A
// changed switch drops answers under way, clears what was switched off and redraws before a new
// fetch begins.
void UsageTrackerController::maybeFetchCodexResets() {
  if (!codexResetsAPI_) codexResetsAPI_ = std::make_shared<CodexUsageAPI>();
  AppSettings& settings = AppSettings::shared();
  const bool usageOn = settings.flag("settings.codexTrackerEnabled", true);
  // The resets indicator depends on usage: with usage off it counts as off, whatever its own
  // setting says.
  const bool resetsOn = usageOn && settings.flag("settings.codexResetsIndicatorEnabled", false);
  // False whenever usage is off, so the off case always enters the branch below, where the first
  // check ends it if everything was off already.
  const bool unchanged = usageOn && codexUsageEnabled_ && resetsOn == codexResetsEnabled_;
  if (!unchanged) {
    if (!usageOn && !codexUsageEnabled_ && !codexResetsEnabled_) return;
    codexUsageEnabled_ = usageOn;
    codexResetsEnabled_ = resetsOn;
    // Makes applyCodexAPIReading() drop an answer requested under the old switches; clearing the
    // time below allows a new fetch at once.
    ++codexResetsGeneration_;
    lastCodexResetsFetch_.reset();
    if (!usageOn) codexLiveUsage_.reset();
    if (!resetsOn) codexResetsAvailable_.reset();
    if (snapshot_ && snapshot_->codex) {
      // The view is worked out again here, so the change shows now and does not wait for the next
      // answer.
      snapshot_->codex = codexViewForDisplay(snapshot_->codex);
      redraw(__LINE__);
    }
    if (!usageOn) return;
  }
  // A refresh setting of 60 seconds still gives 120 here, while 300 stays 300.
  const double interval = std::max(static_cast<double>(settings.usageRefreshSeconds()), kShortestCodexSpacing);
  const platform::Date now = platform::Clock::now();
  if (lastCodexResetsFetch_ && now - *lastCodexResetsFetch_ < interval) return;
  // Stamped before the request goes out, so a failure also waits for the whole interval.
  lastCodexResetsFetch_ = now;
  const std::int64_t generation = codexResetsGeneration_;
  const bool wantResets = codexResetsEnabled_;
  platform::WeakRef<UsageTrackerController> weak(this);
  platform::BackgroundQueue::async(platform::QualityOfService::utility,
                                   [weak, api = codexResetsAPI_, generation, wantResets] {
                                     auto reading = std::make_shared<CodexAPIReading>(api->fetchUsageAndResets());
                                     platform::MainQueue::async([weak, reading, generation, wantResets] {
                                       if (auto* self = weak.get()) self->applyCodexAPIReading(*reading, generation, wantResets);
                                     });
                                   });
}

// Folds one reading in. Usage and resets are judged separately, so one can be missing while the
// other is still taken.
void UsageTrackerController::applyCodexAPIReading(const CodexAPIReading& reading, std::int64_t generation, bool wantResets) {
  if (generation != codexResetsGeneration_) return;
  // A reading without usage keeps the last live usage instead of clearing it.
  if (reading.usage) codexLiveUsage_ = reading.usage;
  if (!reading.usage && !wantResets) return;
  if (wantResets) {
    const std::optional<std::int64_t> before = codexResetsAvailable_;
    // A count replaces the old one and Cleared removes it. Any other outcome leaves the last known
    // count in place.
    if (const auto* count = std::get_if<CodexResetsOutcome::Count>(&reading.resets.kind)) {
      codexResetsAvailable_ = count->value;
    } else if (std::holds_alternative<CodexResetsOutcome::Cleared>(reading.resets.kind)) {
      codexResetsAvailable_.reset();
    }
    // No usage came and the count is the same as before, so nothing on screen would change.
    if (!reading.usage && codexResetsAvailable_ == before) return;
  }
  // The readings are already stored in the members; without a snapshot there is just no view yet
  // to rework or redraw.
  if (!snapshot_) return;
  snapshot_->codex = codexViewForDisplay(snapshot_->codex);
  redraw(__LINE__);
}

// Builds a provider object for each source from the settings and the current snapshot, asks each
// for its descriptor and returns those. The objects live only for this call. The descriptors come
// out in the order in which the providers are added.
std::vector<UsageProviderDescriptor> UsageTrackerController::providerDescriptors() const {
  AppSettings& settings = AppSettings::shared();
  platform::Defaults& store = settings.store();
  // Without a snapshot both views are empty, and the registry has to make its reading from that.
  const std::optional<ClaudeView> claude = snapshot_ ? snapshot_->claude : std::nullopt;
  const std::optional<CodexView> codex = snapshot_ ? snapshot_->codex : std::nullopt;
  const bool claudeOn = settings.flag("settings.usageTrackerEnabled", true);
  const bool codexOn = settings.flag("settings.codexTrackerEnabled", true);
  const std::string manualPlan = store.string("settings.manualUsageProviderPlan").value_or("");
  const bool manualOn = settings.flag("settings.manualUsageProviderEnabled", false);
  const bool copilotOn = settings.flag("settings.copilotApiBillingEnabled", false);
  const bool copilotConnected = CopilotBillingAPI::hasStoredPAT(store.string("settings.copilotUsername").value_or(""));
  const platform::Date now = platform::Clock::now();

  std::vector<std::unique_ptr<UsageStatsProvider>> providers;
  providers.push_back(std::make_unique<TerminalLogProvider>(
      "claude", "Claude", UsageSourceType::terminalLog, "Reads `claude /usage` locally", claudeOn,
      UsageProviderRegistry::claudeTerminalReading(claude, claudeOn, now)));
  providers.push_back(std::make_unique<TerminalLogProvider>("codex", "Codex", UsageSourceType::terminalLog,
                                                            "Reads ~/.codex sessions locally", codexOn,
                                                            UsageProviderRegistry::codexTerminalReading(codex, codexOn)));
  providers.push_back(std::make_unique<ManualPlanProvider>("manual", "Manual Plan", UsageSourceType::manualPlan, manualPlan,
                                                           manualOn, settings.manualUsageProviderSavedAt()));
  // The Copilot card state is not turned into a reading.
  providers.push_back(std::make_unique<ApiBillingProvider>("copilot", "GitHub Copilot", UsageSourceType::apiBilling,
                                                           "Reads your GitHub Copilot billing via API", "Not Connected",
                                                           copilotConnected, copilotOn, std::nullopt));
  for (const AIProvider provider : kUnavailableProviders) {
    // Copilot already has its billing entry above and would otherwise be listed twice.
    if (provider == AIProvider::copilot) continue;
    providers.push_back(std::make_unique<UnavailableProvider>(std::string(::rawValue(provider)), std::string(usage::displayName(provider)),
                                                              UsageSourceType::terminalLog, "No local usage data on this Mac"));
  }
  std::vector<UsageProviderDescriptor> out;
  out.reserve(providers.size());
  for (const auto& provider : providers) out.push_back(provider->descriptor());
  return out;
}

}  // namespace usage
