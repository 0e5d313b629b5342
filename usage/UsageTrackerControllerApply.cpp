// The main-thread half of the refresh cycle: a scan's result is folded into the tracker.
#include "usage/UsageTrackerController.h"

#include "app/AppSettings.h"
#include "app/DodiRerDiag.h"
#include "platform/Calendar.h"
#include "platform/Clock.h"
#include "platform/Defaults.h"
#include "usage/ClaudeResetMath.h"
#include "usage/ScanResult.h"
#include "usage/UsageHistoryModelLogic.h"
#include "usage/UsageMath.h"
#include "usage/UsageTrackerLogic.h"

namespace usage {

void UsageTrackerController::applyForTesting(const ScanResult& result) { apply(result); }

// Folds one scan into the tracker in a fixed order: caps and backfill, probe state, the Claude
// view to show, the snapshot, then alerts and drawing, which read what the earlier steps stored.
// The next timer comes last because its interval depends on the new back-off and failure count.
void UsageTrackerController::apply(const ScanResult& result) {
  AppSettings& settings = AppSettings::shared();
  const platform::Date now = platform::Clock::now();

  // The learned cap only grows.
  if (result.learned && *result.learned > settings.usageLearnedCap()) {
    settings.store().set("settings.usageLearnedCap", platform::Value(*result.learned));
  }

  // Blocks are present only when the scan delivered a backfill; otherwise the earlier ones stay.
  // The weekly cap is replaced even by none, while the breakdown entries are kept if the scan
  // brought no new ones.
  if (result.backfillBlocks) {
    backfillBlocks_ = *result.backfillBlocks;
    cachedWeeklyCapUnits_ = result.weeklyCapUnits;
    if (result.breakdownEntries) breakdownEntries_ = *result.breakdownEntries;
    lastBackfillAt_ = now;
    // A fresh backfill means the logs were read again: an open window on the month reads its
    // 30 days again too; the walk reports back on its own.
    if (!historyWindowController_.expired() && windowRange_ == UsageRange::month) refreshMonthEntries();
  }

  // The three probe values go in and come out together, and the back-off is stored even when
  // empty, so a cleared one does not return at the next launch.
  const auto live = UsageTrackerLogic::afterProbe({liveBackoffUntil_, lastLiveSuccess_, consecutiveLiveFailures_},
                                                  result.claudeStatus, now);
  liveBackoffUntil_ = live.backoffUntil;
  lastLiveSuccess_ = live.lastSuccess;
  consecutiveLiveFailures_ = live.failures;
  settings.setUsageLiveBackoffUntil(liveBackoffUntil_);

  const std::string status = UsageTrackerLogic::liveStatusText(result.claudeStatus);
  // Logged only on a change, so a status that repeats with each scan gives one line. The first is
  // always logged, as an empty optional differs from any string.
  if (status != lastLoggedLiveStatus_) {
    lastLoggedLiveStatus_ = status;
    DodiRerDiag::line("USAGE live probe now " + status + " (failures in a row " + std::to_string(consecutiveLiveFailures_) +
                      ")");
  }

  // Three sources in falling order: this scan's live reading, the last good one while its session
  // runs, then the estimate from the scan, which may be missing too.
  std::optional<ClaudeView> shown;
  if (result.claudeLive) {
    // Compared with the previous good reading, so this must come before lastGoodClaude_ is
    // replaced. The steadied view, not the raw one, is remembered, saved and recorded.
    ClaudeView steady = ClaudeResetMath::steadyClaudeWeekly(*result.claudeLive, lastGoodClaude_, now);
    lastGoodClaude_ = steady;
    persistLive(steady);
    recordHistory(steady);
    shown = std::move(steady);
  } else if (settings.flag("settings.claudeLiveMode", true) && lastGoodClaude_ &&
             UsageTrackerLogic::sessionStillRuns(*lastGoodClaude_, now)) {
    // The last real reading stays on screen while its session runs, saying why it is not fresh.
    shown = lastGoodClaude_;
    // The back-off explains the old value best, then the estimate's own note; the fixed text is
    // used when neither exists.
    auto note = backoffNote();
    if (!note && result.claudeEstimate) note = result.claudeEstimate->note;
    shown->note = note.value_or("Showing last real value");
  } else {
    shown = result.claudeEstimate;
    if (shown) {
      // A back-off note replaces the note the estimate came with; without one, that note stays.
      if (auto note = backoffNote()) shown->note = std::move(note);
    }
  }
  // The token count comes from this scan in all three cases, so even an older reading shows the
  // current count.
  if (shown) shown->sessionTokens = result.sessionTokens;

  UsageSnapshot next{std::move(shown), codexViewForDisplay(result.codex), std::nullopt};
  // A scan carries no Copilot state, so the previous one is copied over; without this each scan
  // would wipe the card.
  if (snapshot_) next.copilot = snapshot_->copilot;
  snapshot_ = std::move(next);

  runUsageAlerts();
  lastScan_ = now;
  render(__LINE__);
  // Up to this point refresh() starts no new scan, including for a request made while drawing.
  isScanning_ = false;
  // A result that comes after deactivation is shown but arms nothing.
  if (timer_) scheduleNextRefresh();
}

// Limit alerts come with the alert notifier.
void UsageTrackerController::runUsageAlerts() {
  AppSettings& settings = AppSettings::shared();
  if (!settings.flag("settings.usageAlertsEnabled", false) || !snapshot_) return;
  auto latches = settings.usageAlertLatches();
  bool changed = false;
  for (const UsageAlerts::Metric& metric : UsageAlerts::metrics(*snapshot_)) {
    const auto found = latches.find(metric.id);
    // A metric seen for the first time starts from a default latch.
    const UsageAlerts::Latch before = found == latches.end() ? UsageAlerts::Latch{} : found->second;
    const UsageAlerts::LatchStep step = UsageAlerts::step(metric.percent, before);
    // The latch moves whether or not anything could be posted, so no alert is owed later.
    if (step.post) alertNotifier_.post(metric, *step.post, *metric.percent);
    // Only moved latches are collected, and the settings are written once after the loop, or not
    // at all if none moved.
    if (step.after != before) {
      latches[metric.id] = step.after;
      changed = true;
    }
  }
  if (changed) settings.setUsageAlertLatches(latches);
}

std::optional<std::string> UsageTrackerController::backoffNote() const {
  return UsageTrackerLogic::backoffNote(AppSettings::shared().flag("settings.claudeLiveMode", true), liveBackoffUntil_,
                                        platform::Clock::now());
}

// A live reading replaces the whole scanned view and gives one even when the scan found none. The
// reset count is set on either kind, and an unknown count clears whatever the view held.
std::optional<CodexView> UsageTrackerController::codexViewForDisplay(const std::optional<CodexView>& scanned) const {
  std::optional<CodexView> view = scanned;
  // The live endpoint wins over the session logs.
  if (AppSettings::shared().flag("settings.codexTrackerEnabled", true) && codexLiveUsage_) {
    view = CodexView::fromCodexUsage(*codexLiveUsage_);
  }
  if (view) view->resetsAvailable = codexResetsAvailable_;
  return view;
}

// Saves the reading with the current time under the key loadPersistedLive() reads at the next
// launch; both must keep using the same key and dictionary form.
void UsageTrackerController::persistLive(const ClaudeView& view) {
  platform::Defaults::standard().set("settings.usageLastLiveClaude",
                                     platform::Value(UsageTrackerLogic::liveDictionary(view, platform::Clock::now())));
}

std::optional<ClaudeView> UsageTrackerController::loadPersistedLive() {
  return UsageTrackerLogic::claudeViewFromLiveDictionary(platform::Defaults::standard().object("settings.usageLastLiveClaude"));
}

// Reads the stored history, lets the logic add this reading, and writes the full list back. One
// `now` serves both the snapshot and the update, so they agree on the time.
void UsageTrackerController::recordHistory(const ClaudeView& view) {
  AppSettings& settings = AppSettings::shared();
  const platform::Date now = platform::Clock::now();
  auto write = UsageTrackerLogic::recordHistory(settings.usageHistory(), UsageTrackerLogic::historySnapshot(view, now), now);
  settings.setUsageHistory(write.snapshots);
}

// Gathers stored history, the current Claude view and the cached log entries into one input. It
// changes no tracker state, and before the first snapshot the Claude part stays empty.
UsageHistoryModel UsageTrackerController::historyModel(bool expanded, UsageRange range, std::int64_t sessionLimit) const {
  AppSettings& settings = AppSettings::shared();
  const auto history = settings.usageHistory();
  UsageHistoryModelLogic::Inputs in;
  in.history = history;
  if (snapshot_) in.claude = snapshot_->claude;
  in.backfillBlocks = backfillBlocks_;
  in.cachedWeeklyCapUnits = cachedWeeklyCapUnits_;
  in.breakdownEntries = breakdownEntries_;
  in.monthEntries = monthEntries_;
  // The session cap is worked out anew on each call from the account's tier, the learned cap and
  // the user's override, so a changed setting shows in the next model.
  in.sessionCap = UsageMath::resolveCap(UsageMath::capForTier(rateLimitTier()), settings.usageLearnedCap(),
                                        settings.usageCapOverride());
  return UsageHistoryModelLogic::historyModel(in, expanded, range, sessionLimit, platform::Clock::now(),
                                              platform::Calendar::current());
}

std::function<std::string(platform::Date)> UsageTrackerController::breakdownBarLabeler(UsageRange range) {
  return UsageHistoryModelLogic::breakdownBarLabeler(range, platform::Calendar::current());
}

std::string UsageTrackerController::sessionRangeLabel(const RecentSessionRow& row, platform::Date now) {
  return UsageHistoryModelLogic::sessionRangeLabel(row, now, platform::Calendar::current());
}

}  // namespace usage
