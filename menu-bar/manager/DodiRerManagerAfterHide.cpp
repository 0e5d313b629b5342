// Once the bar is hidden: the sweep start and its waits, the check that the hide left our own
// icons alone, the list step after a pressed hide, and the pile bar's takedown.

#include "menu-bar/manager/DodiRerManagerController.h"

#include "app/AppSettings.h"
#include "app/DodiRerDiag.h"
#include "menu-bar/census/BarItemCache.h"
#include "menu-bar/cover/DodiRerCoverController.h"
#include "menu-bar/cover/DodiRerCoverItems.h"
#include "menu-bar/list/ListMemory.h"
#include "menu-bar/packed/PackedCover.h"
#include "menu-bar/packed/PackedRefreshes.h"
#include "menu-bar/pile/ApplePileBarController.h"
#include "menu-bar/sweep/DodiRerSweep.h"
#include "menu-bar/sweep/SweepDriver.h"
#include "menu-bar/sweep/SweepRuns.h"
#include "platform/Clock.h"
#include "platform/Defaults.h"
#include "platform/MainQueue.h"

#include <algorithm>

namespace {

using Manager = DodiRerManagerController;

constexpr platform::TimeInterval kOwnIconsReseatWait = 90;
constexpr platform::TimeInterval kOwnIconPostCheckDelay = 0.6;
constexpr platform::TimeInterval kListStepDelay = 0.4;
constexpr double kBarTopBand = 5;      // an item whose top is below this stands on the main bar
constexpr double kLeftOfOwnSlack = 4;  // an item must start this far left of our icons to count

std::vector<DodiRerCoverItems::KeyedMid> keyedMids(const std::vector<Manager::BarItem>& items) {
  std::vector<DodiRerCoverItems::KeyedMid> mids;
  mids.reserve(items.size());
  for (const auto& item : items) mids.push_back({item.key, item.frame.midX()});
  return mids;
}

// Lists what the pressed hide covered, so the drop-down offers it.
void listWhatTheHideCovered(Manager& self) {
  self.refreshCache();
  std::vector<std::string> keys;
  if (Manager::isMac27() && self.packedLayoutShowing()) {
    keys = self.listMemory().coveredKeys();
  } else if (Manager::isMac27() && self.cover && self.cover->shownRegion) {
    keys = DodiRerCoverItems::coveredItemKeys(*self.cover->shownRegion, keyedMids(self.barCache().items()));
    self.listMemory().noteCovered(keys);
  } else {
    for (const auto& item : self.barCache().items()) {
      if (item.hidden) keys.push_back(item.key);
    }
  }
  self.listMemory().listHiddenKeys(keys);
}

}  // namespace

void DodiRerManagerController::setTightInFlight(bool inFlight) {
  const bool ended = tightInFlight_ && !inFlight;
  tightInFlight_ = inFlight;
  if (!ended || !sweepRuns().waitingForPlan()) return;
  platform::MainQueue::async(weakly([](Manager& self) {
    if (self.isTornDown) return;
    self.startWaitingSweepIfReady();
  }));
}

bool DodiRerManagerController::packedLayoutShowing() const {
  return cover && cover->shownRegion && cover->packed().state();
}

void DodiRerManagerController::startWaitingSweepIfReady() {
  if (sweepRuns().waitingForPlan() && collapsed && !tightInFlight() && packedLayoutShowing()) startSweepIfTight();
}

void DodiRerManagerController::runQueuedTightRefresh() {
  if (packedRefreshes().tightLayoutRefreshPending()) {
    packedRefreshes().setTightLayoutRefreshPending(false);
    refreshTightLayout(false, __LINE__);
  } else {
    packedRefreshes().refreshPendingTightPixelsIfReady();
  }
  startWaitingSweepIfReady();
}

void DodiRerManagerController::startSweepIfTight() {
  if (!isMac27()) return;
  if (isTornDown || !collapsed || !sweep || sweep->isSettling || sweep->isUp) return;
  const auto& movingSince = sweepRuns().ownIconsMovingSince();
  if (movingSince && platform::Clock::now() - *movingSince < kOwnIconsReseatWait) {
    DodiRerDiag::line("SWEEP waits - our icons are being re-seated");
    return;
  }
  if (!ownIconsInApplePile().empty()) {
    if (sweepRuns().waitForOwnIcons()) DodiRerDiag::line("SWEEP waits - our own icons are in Apple's pile");
    return;
  }
  sweepRuns().ownIconsOutOfPile();
  if (roomHeld()) {
    DodiRerDiag::line("SWEEP waits - our icons are shrunk for an item out of Apple's pile");
    return;
  }
  if (!packedLayoutShowing() || tightInFlight()) {
    if (sweepRuns().waitForPlan()) DodiRerDiag::line("SWEEP waits for the plan in flight");
    return;
  }
  sweepRuns().planReady();
  if (barAwayOnOtherScreen()) {
    waitForBarToReturn();
    return;
  }

  refreshCache();
  const std::optional<double> ownMinX = sweep->ownMinX ? sweep->ownMinX() : std::nullopt;
  if (ownMinX) {
    bool somethingLeft = false;
    for (const BarItem& item : barCache().items()) {
      const bool onMainBar = item.frame.minY() < kBarTopBand && item.frame.width() >= 1;
      if (onMainBar && item.frame.minX() < *ownMinX - kLeftOfOwnSlack) somethingLeft = true;
    }
    const bool arrowShows = sweep->chevronFrame && sweep->chevronFrame().has_value();
    if (!arrowShows && !somethingLeft) {
      sweepRuns().waitForPlan();
      if (sweepRuns().noteNothingLeft()) {
        DodiRerDiag::line("SWEEP nothing left of our icons and no arrow - no search");
        sweep->lastRunRefused = false;
        sweepDriver().sweepSettled();
      }
      return;
    }
  }

  sweepRuns().forgetNothingLeft();
  packedRefreshes().setTightLayoutRefreshPending(true);
  refreshCache();
  barCache().keepPreSweep();
  if (cover) cover->scheduleMirrorEdgeChecks({1, 3, 6});
  sweep->up();
}

void DodiRerManagerController::scheduleOwnIconPostCheck(bool revalidating) {
  platform::MainQueue::asyncAfter(kOwnIconPostCheckDelay, weakly([revalidating](Manager& self) {
                                    if (self.isTornDown || !self.collapsed || self.packedLayoutShowing()) return;
                                    if (!self.hideEatsOwnIcons()) return;
                                    self.reveal(__LINE__);
                                    if (revalidating || self.barAwayOnOtherScreen()) return;
                                    // Hiding again would only swallow them again: the hide stays off.
                                    platform::Defaults::standard().set(kArmedKey, false);
                                    if (isMac27()) {
                                      self.emitNotice(HideNotice::coverRefused(CoverRefusal::ownFramesUnreadable()));
                                    } else if (self.onPlacementUnsafe) {
                                      self.onPlacementUnsafe();
                                    }
                                  }));
}

void DodiRerManagerController::hideAfterPileRead() {
  collapse(false, true, weakly([](Manager& self, bool hidden) {
             if (self.isTornDown) return;
             platform::Defaults::standard().set(kArmedKey, hidden);
             self.applyHoverReveal();
             if (!hidden) return;
             // The hide hot key comes on with the first hide that worked.
             AppSettings& settings = AppSettings::shared();
             if (!settings.flag(kHotKeyEnabledKey, false)) {
               settings.store().set(kHotKeyEnabledKey, true);
               if (settings.onDeclutterHotKeyChange) settings.onDeclutterHotKeyChange();
             }
             platform::MainQueue::asyncAfter(kListStepDelay, self.weakly([](Manager& later) {
                                               if (later.isTornDown) return;
                                               listWhatTheHideCovered(later);
                                             }));
           }));
}
