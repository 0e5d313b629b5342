#pragma once

#include "app/AnchorDismissGuard.h"
#include "platform/EventMonitor.h"
#include "platform/NotificationCenter.h"
#include "platform/Time.h"
#include "platform/WeakRef.h"
#include "usage/BadgeHeadlines.h"
#include "usage/BadgePicture.h"
#include "usage/BadgeSegment.h"
#include "usage/DodiRerPreview.h"
#include "usage/RecentSessionRow.h"
#include "usage/SessionBlock.h"
#include "usage/SharedUsageEntries.h"
#include "usage/UsageEntry.h"
#include "usage/UsageAlertNotifier.h"
#include "usage/UsageHistoryModel.h"
#include "usage/ApiBillingCardState.h"
#include "usage/UsageProviderDescriptor.h"
#include "usage/CodexUsage.h"
#include "usage/CopilotPlan.h"
#include "usage/LiveReaderTimeouts.h"
#include "usage/UsageRange.h"
#include "usage/UsageSnapshot.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class ManagedWindowController;
class PopoverEscWatch;
class RowsPanelController;

namespace platform {
struct Color;
class Popover;
class PopoverDelegate;
class StatusButton;
class StatusItem;
class Timer;
}  // namespace platform

namespace usage {

class UsagePopoverViewController;
class UsageHistoryWindowController;
struct UsagePanelModel;
class CodexUsageAPI;
class CopilotBillingAPI;
struct CodexAPIReading;
struct CopilotBillingOutcome;
struct ScanConfig;
struct ScanResult;

// The usage status item and its refresh cycle: a one-shot timer scaled by the power mode asks
// for a refresh, which starts at most one background scan; the scan's result comes back to
// the main thread, is applied (live-read back-off, the reading shown, history) and arms the
// next timer. Wake and unlock read again soon. Main thread only, except the static scan.
class UsageTrackerController {
 public:
  using Gauge = UsageGauge;
  // Posted with no object when the badge's pixels or width changed.
  static constexpr const char* kUsageBadgeChanged = "QuorvelUsageBadgeChanged";

  UsageTrackerController();
  ~UsageTrackerController();
  UsageTrackerController(const UsageTrackerController&) = delete;
  UsageTrackerController& operator=(const UsageTrackerController&) = delete;

  std::function<void()> onOpenSettings;
  std::function<void(ManagedWindowController&)> onPresentHistoryWindow;
  std::function<void(ManagedWindowController&)> onBringForwardHistoryWindow;

  void render(int line);
  // Never fails and returns at once; a user refresh also clears the failure count.
  void refresh(bool userInitiated);
  void scheduleNextRefresh();
  void setActive(bool active);
  // The status button's action: a right-click or Control-click toggles the command rows,
  // any other click the popover.
  void statusItemClicked();
  // Toggles the popover under `from`; the click that just dismissed it does not reopen it.
  void openPopover(platform::StatusButton* from);
  // Removes the outside-click monitors and the Esc watch of a closed popover.
  void popoverDidClose();
  // Made on first use, then kept.
  RowsPanelController& commandPanel();
  // Opens the Usage History window, or brings the open one forward.
  void openHistoryWindow();
  void refreshTapped() { refresh(false); }
  void settingsTapped() {
    if (onOpenSettings) onOpenSettings();
  }
  void historyWindowTapped() { openHistoryWindow(); }
  // The open history window; none once the coordinator let it go.
  std::shared_ptr<UsageHistoryWindowController> historyWindowController() const { return historyWindowController_.lock(); }
  UsageRange windowRange() const { return windowRange_; }
  UsageRange popoverRange() const { return usageRange_; }
  bool historyExpanded() const { return historyExpanded_; }
  bool monthWalkInFlight() const { return monthWalkInFlight_; }
  const SharedUsageEntries& monthEntries() const { return monthEntries_; }
  bool hasPopoverMonitors() const { return popoverMonitor_.has_value() || popoverLocalMonitor_.has_value(); }
  const AnchorDismissGuard& dismissGuard() const { return dismissGuard_; }
  const PopoverEscWatch& popoverEscWatch() const { return *popoverEscWatch_; }

  std::vector<UsageProviderDescriptor> providerDescriptors() const;

  // Codex live usage, Copilot billing, the provider list.
  // The Copilot cards' state; none until the first fetch decides one.
  const std::optional<ApiBillingCardState>& copilotCardState() const { return copilotCardState_; }
  std::optional<std::int64_t> codexResetsAvailable() const { return codexResetsAvailable_; }
  const std::optional<CodexUsage>& codexLiveUsage() const { return codexLiveUsage_; }
  std::int64_t copilotConsecutiveAuthFailures() const { return copilotConsecutiveAuthFailures_; }
  // How many times a live reading (Copilot or Codex) redrew the badge and the popover.
  std::int64_t redrawCountForTesting() const { return redrawCount_; }
  // Points both live readers at other origins, with other time limits (a loopback stub).
  void setLiveReadersForTesting(const std::string& codexOrigin, const std::string& copilotOrigin,
                                LiveReaderTimeouts timeouts);

  // The usage popover's model and rendering.
  [[nodiscard]] UsagePanelModel panelModel() const;
  // What the live readers would have answered, for tests of the model without a network.
  void setLiveReadingsForTesting(std::optional<ApiBillingCardState> copilot, std::optional<std::int64_t> codexResets);
  DodiRerPreview dodiRerPreview() const;
  std::optional<Gauge> onboardingUsageGauge() const;

  platform::StatusItem* statusItem() const { return statusItem_.get(); }
  platform::Popover& popover() const { return *popover_; }
  UsagePopoverViewController& popoverViewController() const { return *popoverVC_; }
  // Active while a timer is held, even one that already fired.
  bool isActive() const { return timer_ != nullptr; }
  const platform::Lifetime& lifetime() const { return lifetime_; }

  // One background scan: reads the logs, runs the live probe, backfills when due and reads
  // Codex's logs. Touches no controller state; any thread, never on the main one in use.
  [[nodiscard]] static ScanResult scan(platform::Date now, const ScanConfig& cfg);
  // The Claude Code log entries of files modified at or after `since`, in walk order.
  [[nodiscard]] static SharedUsageEntries collectEntries(platform::Date since);
  // The account's rate-limit tier from ~/.claude.json: the user's, else the organisation's.
  [[nodiscard]] static std::optional<std::string> rateLimitTier();
  [[nodiscard]] static std::optional<ClaudeView> loadPersistedLive();
  // The badge's length at creation: the width it last needed, at least 60 points.
  [[nodiscard]] static double initialItemLength();

  // The badge. Pictures are made for one appearance and draw themselves at each display's scale.
  [[nodiscard]] static BadgePicture usageBadge(const std::vector<BadgeSegment>& segments, bool dark);
  [[nodiscard]] static BadgePicture usageBadge(std::string_view text, bool dark);
  [[nodiscard]] static BadgePicture usageBadgeShaped(const std::vector<BadgeSegment>& segments, bool dark);
  [[nodiscard]] static platform::Color badgeColor(const BadgeColorSpec& spec, bool dark);
  [[nodiscard]] static bool isDark(const platform::StatusButton& button);
  // Sets the item's width (never narrower than it ever was, at least 60) and picture, and
  // tells listeners when the width or the pixels changed.
  void applyBadge(const BadgePicture& picture, platform::StatusButton& button, const std::string& why);
  [[nodiscard]] std::vector<BadgeSegment> badgeSegments() const;
  [[nodiscard]] std::string barText() const;
  [[nodiscard]] std::string barTooltip() const;
  [[nodiscard]] HeadlineParts headlineParts(const std::string& providerID, bool isShort) const;
  [[nodiscard]] static std::optional<double> claudeWeeklyTimeLeft(const ClaudeView& view);
  // What a badge is made of now: the stored settings and the given snapshot.
  [[nodiscard]] static BadgeInputs badgeInputs(const std::optional<UsageSnapshot>& snapshot, platform::Date now);

  [[nodiscard]] UsageHistoryModel historyModel(bool expanded, UsageRange range, std::int64_t sessionLimit) const;
  [[nodiscard]] static std::function<std::string(platform::Date)> breakdownBarLabeler(UsageRange range);
  [[nodiscard]] static std::string sessionRangeLabel(const RecentSessionRow& row, platform::Date now);

  // What the console and the tests read of the cycle.
  const std::optional<UsageSnapshot>& snapshot() const { return snapshot_; }
  std::optional<platform::Date> lastScan() const { return lastScan_; }
  bool isScanning() const { return isScanning_; }
  std::optional<platform::Date> liveBackoffUntil() const { return liveBackoffUntil_; }
  std::optional<platform::Date> lastLiveSuccess() const { return lastLiveSuccess_; }
  std::int64_t consecutiveLiveFailures() const { return consecutiveLiveFailures_; }
  std::optional<platform::Date> lastBackfillAt() const { return lastBackfillAt_; }
  // Seconds before the next timer-driven refresh, as it would be armed now.
  [[nodiscard]] double nextInterval() const;
  // The delay the current timer was armed with; none without a timer.
  std::optional<double> armedIntervalForTesting() const { return armedInterval_; }
  std::optional<double> armedToleranceForTesting() const;
  void applyForTesting(const ScanResult& result);
  void setAlertNotifierForTesting(UsageAlertNotifier notifier) { alertNotifier_ = notifier; }
  const UsageAlertNotifier& alertNotifier() const { return alertNotifier_; }

 private:
  void makeStatusItem();
  void restorePersistedState(platform::Date now);
  void wirePopover();
  void observeWakeAndPower();
  void maybeFetchCopilot();
  void maybeFetchCodexResets();
  [[nodiscard]] ScanConfig scanConfig(platform::Date now) const;
  void apply(const ScanResult& result);
  [[nodiscard]] std::optional<std::string> backoffNote() const;
  [[nodiscard]] std::optional<CodexView> codexViewForDisplay(const std::optional<CodexView>& scanned) const;
  void persistLive(const ClaudeView& view);
  void recordHistory(const ClaudeView& view);
  void runUsageAlerts();
  [[nodiscard]] std::vector<std::string> resolvedDodiRerProviders() const;
  void observeAppearance();
  // The first picture, from the snapshot restored at launch (the "AI" pill without one).
  void applySetupBadge(platform::StatusButton& button);
  void readAgainAfterAway(const std::string& reason);
  static bool screenIsLocked();

  platform::Lifetime lifetime_;
  std::unique_ptr<platform::StatusItem> statusItem_;
  std::unique_ptr<platform::Popover> popover_;
  std::unique_ptr<UsagePopoverViewController> popoverVC_;
  std::unique_ptr<PopoverEscWatch> popoverEscWatch_;
  std::shared_ptr<platform::Timer> timer_;
  std::optional<double> armedInterval_;
  std::optional<UsageSnapshot> snapshot_;
  std::optional<platform::Date> lastScan_;
  bool isScanning_ = false;
  bool historyExpanded_ = false;
  UsageRange usageRange_ = UsageRange::week;
  UsageRange windowRange_ = UsageRange::week;
  SharedUsageEntries breakdownEntries_;
  SharedUsageEntries monthEntries_;
  bool monthWalkInFlight_ = false;
  std::vector<SessionBlock> backfillBlocks_;
  std::optional<double> cachedWeeklyCapUnits_;
  std::optional<platform::Date> lastBackfillAt_;
  std::optional<ClaudeView> lastGoodClaude_;
  std::optional<platform::Date> lastLiveSuccess_;
  std::optional<platform::Date> liveBackoffUntil_;
  std::int64_t consecutiveLiveFailures_ = 0;
  std::vector<platform::NotificationCenter::Token> wakeObservers_;
  std::optional<platform::DistributedCenter::Token> unlockObserver_;
  std::optional<std::string> lastLoggedLiveStatus_;
  std::optional<platform::NotificationCenter::Token> powerObserver_;
  std::int64_t copilotGeneration_ = 0;
  std::optional<platform::Date> lastCopilotFetch_;
  std::int64_t codexResetsGeneration_ = 0;
  std::optional<platform::Date> lastCodexResetsFetch_;
  std::optional<std::int64_t> codexResetsAvailable_;
  std::optional<CodexUsage> codexLiveUsage_;
  std::optional<bool> lastRenderedDark_;
  // The pixels of the last applied picture, with its size in front; memory only.
  std::optional<std::vector<std::uint8_t>> lastBadgeData_;
  std::optional<int> appearanceObservation_;
  std::optional<ApiBillingCardState> copilotCardState_;
  // The Copilot settings the last fetch decision was made for.
  struct CopilotIdentity {
    bool enabled = false;
    std::string username;  // trimmed
    friend bool operator==(const CopilotIdentity&, const CopilotIdentity&) = default;
  };
  void applyCopilot(const CopilotBillingOutcome& outcome, CopilotPlan plan, std::int64_t generation);
  void applyCodexAPIReading(const CodexAPIReading& reading, std::int64_t generation, bool wantResets);
  // Stores the Copilot state in the snapshot and in the cards' copy.
  void setCopilotState(std::optional<ApiBillingCardState> state);
  void redraw(int line);
  // Shared with the fetch tasks, which may still run when the tracker is gone.
  std::shared_ptr<CopilotBillingAPI> copilotAPI_;
  std::shared_ptr<CodexUsageAPI> codexResetsAPI_;
  std::int64_t copilotConsecutiveAuthFailures_ = 0;
  std::optional<CopilotIdentity> copilotIdentity_;
  bool codexUsageEnabled_ = false;
  bool codexResetsEnabled_ = false;
  std::int64_t redrawCount_ = 0;
  // Draws the current model into the popover while it is shown.
  void renderPopoverIfShown();
  // The popover's history, range and notice buttons: the state changes here, then a new model.
  void wirePopoverModel();
  // The history window's feeding and its one 30-day read at a time.
  void pushHistoryWindowModel();
  void refreshMonthEntries();
  void selectWindowRange(int raw);
  void installPopoverMonitors(platform::StatusButton& button);
  void recordPopoverDismiss(const platform::Event& event);
  class PopoverCloseListener;
  std::unique_ptr<platform::PopoverDelegate> popoverCloseListener_;
  std::optional<platform::EventMonitor::Token> popoverMonitor_;
  std::optional<platform::EventMonitor::Token> popoverLocalMonitor_;
  AnchorDismissGuard dismissGuard_;
  std::unique_ptr<RowsPanelController> commandPanel_;
  std::weak_ptr<UsageHistoryWindowController> historyWindowController_;
  UsageAlertNotifier alertNotifier_ = UsageAlertNotifier::forRunningProgram();
};

}  // namespace usage
