/*
 * Builds the status item and popover, then keeps usage readings current by running scans off the
 * main thread. The constructor restores saved state, draws the first badge from it, starts a scan
 * and arms a one-shot timer; applying the scan's result arms the next one. Two fields steer the
 * cycle: isScanning_ keeps scans from overlapping, and a held timer_ marks the tracker as active.
 * Callbacks hold a weak reference and check it first, because timers, notifications and queued
 * work can arrive after the tracker is gone.
 */
#include "usage/UsageTrackerController.h"

#include "app/AppSettings.h"
#include "app/DodiRerDiag.h"
#include "app/DodiRerDrawnAnchor.h"
#include "app/PopoverEscWatch.h"
#include "app/PowerMonitor.h"
#include "app/RowsPanelController.h"
#include "app/StatusItemPositions.h"
#include "platform/BackgroundQueue.h"
#include "platform/Clock.h"
#include "platform/Defaults.h"
#include "platform/MainQueue.h"
#include "platform/Popover.h"
#include "platform/Session.h"
#include "platform/SharedApplication.h"
#include "platform/StatusButton.h"
#include "platform/StatusItem.h"
#include "platform/Timer.h"
#include "platform/Workspace.h"
#include "usage/CountMath.h"
#include "usage/ScanConfig.h"
#include "usage/ScanResult.h"
#include "usage/UsageHistoryModelLogic.h"
#include "usage/UsageHistoryWindowController.h"
#include "usage/UsagePanelLogic.h"
#include "usage/UsagePanelModel.h"
#include "usage/UsagePopoverViewController.h"
#include "usage/UsageTrackerLogic.h"

#include <algorithm>
#include <cmath>
#include <mutex>

namespace usage {

namespace {

// Seconds from a wake or unlock notice to the new read.
constexpr double kReadAgainDelay = 1.5;

// Looked up on each call, so a changed setting counts the next time a scan is configured or a
// timer is armed.
bool liveMode() { return AppSettings::shared().flag("settings.claudeLiveMode", true); }

}  // namespace

// The order matters: the status item must exist before its button is used, and the saved state
// must be back before the first badge is drawn and before the first scan is configured, which
// reads the restored back-off.
UsageTrackerController::UsageTrackerController()
    : popover_(std::make_unique<platform::Popover>()),
      popoverVC_(std::make_unique<UsagePopoverViewController>()),
      popoverEscWatch_(std::make_unique<PopoverEscWatch>()) {
  popover_->setContentSize({340, 260});
  makeStatusItem();
  restorePersistedState(platform::Clock::now());
  wirePopover();
  if (auto* button = statusItem_->button()) {
    button->setTitle("");
    applySetupBadge(*button);
    button->setToolTip(BadgeHeadlines::kDefaultTooltip);
    button->sendActionOn(platform::eventMask(platform::EventType::leftMouseUp) |
                         platform::eventMask(platform::EventType::rightMouseUp));
    platform::WeakRef<UsageTrackerController> weak(this);
    button->setAction([weak](const platform::Event&) {
      if (auto* self = weak.get()) self->statusItemClicked();
    });
  }
  observeAppearance();
  observeWakeAndPower();
  // The scan's result returns through the main queue, so apply() runs after this constructor has
  // armed the timer below and finds timer_ set.
  refresh(false);
  scheduleNextRefresh();
}

UsageTrackerController::~UsageTrackerController() {
  if (timer_) timer_->invalidate();
  for (const auto token : wakeObservers_) platform::NotificationCenter::shared().removeObserver(token);
  if (unlockObserver_) platform::DistributedCenter::shared().removeObserver(*unlockObserver_);
  if (powerObserver_) platform::NotificationCenter::shared().removeObserver(*powerObserver_);
  // A shown popover is closed first, but popoverDidClose() runs either way so that no event
  // monitor or Esc watch stays behind. The delegate is then cleared because members die in reverse
  // order: popoverCloseListener_ goes before popover_, which would otherwise keep a pointer to a
  // dead listener.
  if (popover_->isShown()) popover_->close();
  popoverDidClose();
  popover_->setDelegate(nullptr);
  if (commandPanel_ && commandPanel_->shown) commandPanel_->close(false);
  // The observer sits on the button, so it is removed while the status item still exists.
  if (appearanceObservation_ && statusItem_ && statusItem_->button()) {
    statusItem_->button()->removeAppearanceObserver(*appearanceObservation_);
  }
  if (statusItem_) platform::StatusBar::system().removeStatusItem(*statusItem_);
}

void UsageTrackerController::makeStatusItem() {
  statusItem_ = platform::StatusBar::system().statusItem(initialItemLength());
  statusItem_->setAutosaveName(StatusItemPositions::liveName("Tarnfold.usage"));
}

// Brings back the back-off and the last live reading. A reading whose session has ended is
// dropped, and snapshot_ then stays empty until the first scan is applied.
void UsageTrackerController::restorePersistedState(platform::Date now) {
  AppSettings& settings = AppSettings::shared();
  if (const auto stored = settings.usageLiveBackoffUntil()) {
    liveBackoffUntil_ = UsageTrackerLogic::launchBackoff(stored, now);
    // Written back because launchBackoff may return something other than the stored time.
    settings.setUsageLiveBackoffUntil(liveBackoffUntil_);
  }
  auto persisted = loadPersistedLive();
  if (!persisted || !UsageTrackerLogic::sessionStillRuns(*persisted, now)) return;
  lastGoodClaude_ = persisted;
  // The capture time, not the launch time, so age checks see the reading's real age: one captured
  // 120 s before launch already counts as 120 s old.
  lastLiveSuccess_ = persisted->capturedAt;
  snapshot_ = UsageSnapshot{persisted, std::nullopt, std::nullopt};
}

void UsageTrackerController::wirePopover() {
  // With this behavior the system does not close the popover by itself; the tracker's own monitors
  // and Esc watch have to.
  popover_->setBehavior(platform::PopoverBehavior::applicationDefined);
  popover_->setAnimates(false);
  popover_->setContentViewController(popoverVC_.get());
  platform::WeakRef<UsageTrackerController> weak(this);
  popoverVC_->onRefresh = [weak] {
    if (auto* self = weak.get()) self->refresh(true);
  };
  popoverVC_->onSettings = [weak] {
    auto* self = weak.get();
    if (!self) return;
    self->popover_->close();
    if (self->onOpenSettings) self->onOpenSettings();
  };
  popoverVC_->onQuit = [] { platform::SharedApplication::terminate(); };
  popoverVC_->onResize = [weak](platform::Size size) {
    auto* self = weak.get();
    if (!self) return;
    const platform::Size current = self->popover_->contentSize();
    // An unchanged size returns early. Otherwise animation is switched off for this one resize and
    // then put back as it was.
    if (current.width == size.width && current.height == size.height) return;
    const bool animated = self->popover_->animates();
    self->popover_->setAnimates(false);
    self->popover_->setContentSize(size);
    self->popover_->setAnimates(animated);
  };
  wirePopoverModel();
}

void UsageTrackerController::observeWakeAndPower() {
  platform::WeakRef<UsageTrackerController> weak(this);
  auto& center = platform::NotificationCenter::shared();
  powerObserver_ = center.addObserver(QuorvelPowerModeChanged, [weak](const platform::Notification&) {
    auto* self = weak.get();
    // Re-arming starts a full new interval computed for the new power mode. Without a timer the
    // tracker is inactive, and a power change must not start it again.
    if (self && self->timer_) self->scheduleNextRefresh();
  });
  auto onWake = [weak](const platform::Notification& note) {
    auto* self = weak.get();
    if (!self) return;
    self->readAgainAfterAway(note.name == platform::Workspace::kDidWakeNotification ? "wake" : "screens awake");
  };
  // One wake can send both notices. The second read then does no harm, since refresh() starts no
  // scan while another is running.
  wakeObservers_.push_back(center.addObserver(platform::Workspace::kDidWakeNotification, onWake));
  wakeObservers_.push_back(center.addObserver(platform::Workspace::kScreensDidWakeNotification, onWake));
  unlockObserver_ = platform::DistributedCenter::shared().addObserver(
      platform::Workspace::kScreenIsUnlockedNotification, [weak](const platform::Notification&) {
        if (auto* self = weak.get()) self->readAgainAfterAway("unlock");
      });
}

// The held timer is the active mark: activating twice does nothing, and dropping it stops the
// cycle. A scan already running still delivers its result, but apply() arms no timer after it.
void UsageTrackerController::setActive(bool active) {
  if (active) {
    if (timer_) return;
    refresh(false);
    scheduleNextRefresh();
    return;
  }
  if (timer_) timer_->invalidate();
  timer_.reset();
  armedInterval_.reset();
  // Fetches still running are ignored when they finish.
  ++copilotGeneration_;
  ++codexResetsGeneration_;
  popoverEscWatch_->stop();
  if (popover_->isShown()) popover_->close();
}

void UsageTrackerController::refresh(bool userInitiated) {
  // A user refresh forgets the fetch times and the failure count but leaves the live back-off
  // alone, so a scan started before that time still goes without the live probe.
  if (userInitiated) {
    lastCopilotFetch_.reset();
    lastCodexResetsFetch_.reset();
    consecutiveLiveFailures_ = 0;
  }
  // Asked for ahead of the scanning check, so a running scan does not hold these two back.
  maybeFetchCopilot();
  maybeFetchCodexResets();
  // The popover's date formats read the locale's data, which costs a frame's worth of time:
  // made once on a worker, before the popover first opens.
  static std::once_flag formatsPrepared;
  std::call_once(formatsPrepared, [] {
    platform::BackgroundQueue::async(platform::QualityOfService::utility, [] {
      UsagePanelLogic::prepareResetClock();
      UsageHistoryModelLogic::prepareFormatters();
    });
  });
  // The request is dropped, not queued. The running scan's apply() clears the flag and, while the
  // tracker is active, arms the next timer.
  if (isScanning_) return;
  isScanning_ = true;
  const platform::Date now = platform::Clock::now();
  platform::WeakRef<UsageTrackerController> weak(this);
  // The configuration is built here on the main thread and captured by value, so the worker reads
  // neither the settings nor the controller for it.
  platform::BackgroundQueue::async(platform::QualityOfService::utility, [weak, now, cfg = scanConfig(now)] {
    auto result = std::make_shared<ScanResult>(scan(now, cfg));
    platform::MainQueue::async([weak, result] {
      if (auto* self = weak.get()) self->apply(*result);
    });
  });
}

ScanConfig UsageTrackerController::scanConfig(platform::Date now) const {
  AppSettings& settings = AppSettings::shared();
  ScanConfig cfg;
  cfg.claudeEnabled = settings.flag("settings.usageTrackerEnabled", true);
  cfg.codexEnabled = settings.flag("settings.codexTrackerEnabled", true);
  // The probe is allowed again at the back-off time itself: with a back-off until 1000, a scan at
  // 999 skips it and one at 1000 runs it.
  cfg.claudeLive = liveMode() && (!liveBackoffUntil_ || now >= *liveBackoffUntil_);
  cfg.claudeBinary = settings.store().string("settings.claudeBinaryPath").value_or("");
  cfg.learnedCap = settings.usageLearnedCap();
  cfg.capOverride = settings.usageCapOverride();
  cfg.backfillDue = UsageTrackerLogic::backfillDue(lastBackfillAt_, now);
  // The stored history is handed over only when a backfill will use it.
  if (cfg.backfillDue) cfg.historySnapshots = settings.usageHistory();
  return cfg;
}

double UsageTrackerController::nextInterval() const {
  AppSettings& settings = AppSettings::shared();
  UsageTrackerLogic::IntervalInputs in;
  in.refreshSeconds = settings.usageRefreshSeconds();
  in.mode = PowerMonitor::shared().mode();
  in.liveMode = liveMode();
  in.lastLiveSuccess = lastLiveSuccess_;
  in.liveBackoffUntil = liveBackoffUntil_;
  in.consecutiveLiveFailures = consecutiveLiveFailures_;
  return UsageTrackerLogic::nextInterval(in, platform::Clock::now());
}

// Replaces any armed timer, so at most one is pending. The timer does not repeat and stays in
// timer_ after firing, which keeps the tracker active while its scan runs.
void UsageTrackerController::scheduleNextRefresh() {
  if (timer_) timer_->invalidate();
  const double interval = nextInterval();
  platform::WeakRef<UsageTrackerController> weak(this);
  timer_ = platform::Timer::scheduled(interval, false, platform::RunLoopMode::common, [weak](platform::Timer&) {
    if (auto* self = weak.get()) self->refresh(false);
  });
  // An interval of 300 s gets a tolerance of 30 s.
  timer_->setTolerance(interval * 0.1);  // a little slack lets the system batch wake-ups
  armedInterval_ = interval;
}

std::optional<double> UsageTrackerController::armedToleranceForTesting() const {
  if (!timer_) return std::nullopt;
  return timer_->tolerance();
}

// No session, a missing key or a value that is not a bool all count as unlocked.
bool UsageTrackerController::screenIsLocked() {
  const auto session = platform::Session::currentDictionary();
  if (!session) return false;
  const auto entry = session->find(platform::Session::kScreenIsLockedKey);
  if (entry == session->end()) return false;
  const auto* locked = entry->second.as<bool>();
  return locked && *locked;
}

void UsageTrackerController::readAgainAfterAway(const std::string& reason) {
  // Nothing is read behind a locked screen; the unlock notice brings control back here.
  if (!timer_ || !liveMode() || screenIsLocked()) return;
  const platform::Date now = platform::Clock::now();
  // A live reading younger than the refresh setting is fresh enough: with 300 s set, one 200 s old
  // is kept and one 400 s old is read again. Without any success so far, the read goes ahead.
  if (lastLiveSuccess_ && now - *lastLiveSuccess_ < static_cast<double>(AppSettings::shared().usageRefreshSeconds())) return;
  const std::string age =
      lastLiveSuccess_ ? std::to_string(CountMath::fromDouble(now - *lastLiveSuccess_)) + " s ago" : std::string("never");
  DodiRerDiag::line("USAGE read again after " + reason + " - last live read " + age);
  platform::WeakRef<UsageTrackerController> weak(this);
  platform::MainQueue::asyncAfter(kReadAgainDelay, [weak] {
    auto* self = weak.get();
    // Checked again because the tracker may have been destroyed or deactivated during the delay.
    if (!self || !self->timer_) return;
    // Memory only: the next apply writes the stored back-off over.
    self->liveBackoffUntil_.reset();
    self->consecutiveLiveFailures_ = 0;
    DodiRerDiag::line(std::string("USAGE reading now") + (self->isScanning_ ? " - a scan is already running" : ""));
    // The back-off must be cleared before this call, since scanConfig() decides there whether to
    // probe. The timer is then re-armed from the cleared values, replacing one that may have been
    // set for the long back-off.
    self->refresh(false);
    self->scheduleNextRefresh();
  });
}

}  // namespace usage
