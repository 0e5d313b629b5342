// Hiding and revealing other applications' icons: the separator below 27, the covers on 27,
// the retries after a refused hide, the user's entry points and the notices.

#include "menu-bar/manager/DodiRerManagerController.h"

#include "app/AppSettings.h"
#include "app/DodiRerDiag.h"
#include "menu-bar/away/AwayWait.h"
#include "menu-bar/census/BarItemCache.h"
#include "menu-bar/census/DodiRerBarGeometry.h"
#include "menu-bar/cover/DodiRerCoverController.h"
#include "menu-bar/hover/HiddenBarHover.h"
#include "menu-bar/packed/PackedPlanning.h"
#include "menu-bar/packed/PackedRefreshes.h"
#include "menu-bar/pile/PileReading.h"
#include "menu-bar/replay/DrawnIconRoutes.h"
#include "menu-bar/cover/DodiRerCoverItems.h"
#include "menu-bar/list/ListMemory.h"
#include "menu-bar/pile/PileBar.h"
#include "menu-bar/shield/ShieldWatch.h"
#include "menu-bar/sweep/DodiRerSweep.h"
#include "menu-bar/sweep/SweepRuns.h"
#include "platform/Clock.h"
#include "platform/Defaults.h"
#include "platform/MainQueue.h"
#include "platform/ScreenCapture.h"
#include "platform/StatusItem.h"
#include "platform/Timer.h"

namespace {

using Manager = DodiRerManagerController;

constexpr platform::TimeInterval kHideRetryDelay = 5;
constexpr platform::TimeInterval kRevealLiftDelay = 0.3;
constexpr platform::TimeInterval kRecollapseDelay = 0.8;
constexpr platform::TimeInterval kPileBarAfterShowAll = 1.0;
constexpr int kMostHideRetries = 2;  // a count above this stops retrying
constexpr double kOwnIconMargin = 2;

// What a reveal on 27 does to the cover and to clicks on drawn icons.
void lowerCoverAndForgetClicks(Manager& self) {
  if (self.cover) self.cover->hidePrimaryPanelPreservingOverflowShield();
  self.drawnIcons().forget();
}

void callBack(const std::function<void(bool)>& completion, bool hidden) {
  if (completion) completion(hidden);
}

// After the packed cover answered whether it went up.
void packedHideFollowUp(Manager& self, bool wentUp, bool revalidating, bool manualHide, int revealsAtStart,
                        const std::function<void(bool)>& completion) {
  self.setTightInFlight(false);
  if (self.isTornDown) return;
  if (self.collapsed) {
    callBack(completion, true);
    return;
  }
  if (self.revealCount != revealsAtStart) {
    // The user revealed the bar while the photograph was taken: that reveal wins.
    if (wentUp) lowerCoverAndForgetClicks(self);
    DodiRerDiag::line("HIDE dropped - the bar was revealed while the packed cover was being made");
    callBack(completion, false);
    return;
  }
  if (wentUp) {
    self.collapsed = true;
    if (self.onHideApplied) self.onHideApplied();
    if (self.collapsed) self.pileBar().hide("a hide went up");
    self.awayWait().setPlannedAway(self.barAwayOnOtherScreen());
    if (self.awayWait().plannedAway()) self.waitForBarToReturn();
    self.scheduleOwnIconPostCheck(revalidating);
    self.startSweepIfTight();
    self.runQueuedTightRefresh();
    callBack(completion, self.collapsed);
    return;
  }
  if (self.barAwayOnOtherScreen() && !self.awayWait().launchAwayTry()) {
    DodiRerDiag::line("HIDE waits - refused while our icons are on another screen's bar; hides when they return");
    self.unhiddenByRefusal = true;
    self.waitForBarToReturn();
    self.awayWait().coverHiddenIconsWhileHideWaits();
    callBack(completion, self.collapsed);
    return;
  }
  if (self.retryHideOnStaleFrames(revalidating, manualHide)) {
    // The retry answers a manual hide, so its caller hears the final outcome once.
    if (manualHide) {
      self.manualHideCompletion = completion;
    } else {
      callBack(completion, self.collapsed);
    }
    return;
  }
  if (!self.awayWait().launchAwayTry()) self.collapseWithFill(revalidating);
  callBack(completion, self.collapsed);
}

}  // namespace

void DodiRerManagerController::collapse(bool revalidating, bool manualHide, std::function<void(bool)> completion) {
  if (isTornDown) return;
  if (collapsed) {
    callBack(completion, true);
    return;
  }
  if (revealDropPending) {
    callBack(completion, false);
    return;
  }

  if (!isMac27()) {
    if (!(safeToCollapse && safeToCollapse())) {
      if (!revalidating && onPlacementUnsafe) onPlacementUnsafe();
      callBack(completion, false);
      return;
    }
    if (separatorItem) separatorItem->setLength(collapsedLength);
    collapsed = true;
    if (onHideApplied) onHideApplied();
    if (collapsed) pileBar_->hide("a hide went up");
    scheduleOwnIconPostCheck(revalidating);
    callBack(completion, true);
    return;
  }

  shieldWatch().cancelAttempts();
  if (!platform::ScreenCapture::preflightAccess()) {
    collapseWithFill(revalidating);
    callBack(completion, collapsed);
    return;
  }
  if (packedWanted() && !tightInFlight()) {
    setTightInFlight(true);
    const int revealsAtStart = revealCount;
    collapseTight(weakly([revalidating, manualHide, revealsAtStart, completion](Manager& self, bool wentUp) {
      packedHideFollowUp(self, wentUp, revalidating, manualHide, revealsAtStart, completion);
    }));
    return;
  }
  collapseWithFill(revalidating);
  callBack(completion, collapsed);
}

bool DodiRerManagerController::retryHideOnStaleFrames(bool revalidating, bool manualHide) {
  if (!(lastHideAttemptGap && lastHideAttemptGap->framesDisagreed())) return false;
  if (tightFallbackRetries > kMostHideRetries) return false;
  ++tightFallbackRetries;
  DodiRerDiag::line("WHY hide waits - frames disagree with the photo, retry " + std::to_string(tightFallbackRetries) +
                    " in 5 s");
  platform::dropTimer(tightRetryTimer);
  tightRetryTimer = platform::Timer::scheduled(
      kHideRetryDelay, false, platform::RunLoopMode::common,
      weakly([revalidating, manualHide](Manager& self, platform::Timer&) {
        if (self.isTornDown) return;
        std::function<void(bool)> completion;
        if (manualHide) {
          if (self.collapsed) return;
          completion = self.manualHideCompletion;
        } else if (!hideArmed() || self.collapsed) {
          return;
        }
        self.manualHideCompletion = nullptr;
        self.collapse(revalidating, manualHide, std::move(completion));
      }));
  return true;
}

void DodiRerManagerController::collapseWithFill(bool revalidating) {
  const std::optional<CoverPlanInputs> inputs = collapsed ? std::nullopt : coverPlanInputs();
  if (!inputs) {
    DodiRerDiag::line(std::string("FILL no inputs  collapsed ") + (collapsed ? "true" : "false"));
    return;
  }
  const CoverShowResult result = ensureCover().show(*inputs);
  if (const CoverRefusal* refusal = result.asRefused()) {
    if (!revalidating) {
      // Without a notch only a photograph can hide the icons, and that needs the grant.
      const bool photoWouldHaveHidden = !inputs->notchRightEdge && !platform::ScreenCapture::preflightAccess();
      emitNotice(photoWouldHaveHidden ? HideNotice::photoHideNeedsGrant() : HideNotice::coverRefused(*refusal));
    }
    freshShieldAttempt();
    return;
  }

  const CoverRegion region = *result.asShown();
  collapsed = true;
  if (onHideApplied) onHideApplied();
  if (collapsed) pileBar_->hide("a hide went up");
  std::vector<DodiRerCoverItems::KeyedMid> mids;
  mids.reserve(barCache().items().size());
  for (const BarItem& item : barCache().items()) mids.push_back({item.key, item.frame.midX()});
  listMemory_->noteCovered(DodiRerCoverItems::coveredItemKeys(region, mids));
  scheduleOwnIconPostCheck(revalidating);
  // The plain cover only stands in until a packed one succeeds.
  if (isMac27() && platform::ScreenCapture::preflightAccess() && packedWanted()) scheduleTightFallbackRetry();
}

std::optional<CoverPlanInputs> DodiRerManagerController::coverPlanInputs() const {
  const auto screens = platform::Screens::all();
  if (screens.empty()) return std::nullopt;
  CoverPlanInputs inputs;
  inputs.screen = screens.front();
  if (inputs.screen.safeAreaTopInset > 0 && inputs.screen.notchRightEdge) {
    inputs.notchRightEdge = *inputs.screen.notchRightEdge;
  }
  for (const auto& essential : DodiRerBarGeometry::dodiRerAgentGeometry().essentials) {
    inputs.essentials.push_back({essential.name, essential.midX});
  }
  inputs.frontmostMenusMaxX = packedPlanning().planMenusMaxX();
  if (coverOwnIconEdges) {
    for (const OwnIconEdge& edge : coverOwnIconEdges()) inputs.ownIconMinXs.push_back(edge.minX);
  }
  return inputs;
}

void DodiRerManagerController::scheduleTightFallbackRetry() {
  platform::dropTimer(tightRetryTimer);
  if (!isMac27() || !platform::ScreenCapture::preflightAccess() || !packedWanted()) return;
  if (tightFallbackRetries > kMostHideRetries) {
    if (coverWorkWaitsWhileLocked("tight retry")) return;
    if (lastTightGap) emitNotice(HideNotice::tightRefused(*lastTightGap));
    return;
  }
  tightRetryTimer = platform::Timer::scheduled(kHideRetryDelay, false, platform::RunLoopMode::common,
                                               weakly([](Manager& self, platform::Timer&) {
                                                 if (self.isTornDown) return;
                                                 self.replanCoverIfShown(true, false, false, __FILE__, __LINE__);
                                               }));
}

bool DodiRerManagerController::hideEatsOwnIcons() const {
  if (!isMac27()) return ownIconsEaten && ownIconsEaten();
  if (!cover || !cover->shownRegion) return false;
  std::vector<DodiRerCoverItems::OwnIcon> icons;
  if (coverOwnIconEdges) {
    for (const OwnIconEdge& edge : coverOwnIconEdges()) icons.push_back({edge.name, edge.minX, edge.maxX});
  }
  return !DodiRerCoverItems::coverEatsOwnIcons(*cover->shownRegion, icons, kOwnIconMargin).empty();
}

void DodiRerManagerController::reveal(int line) {
  const bool sweepMoving = isMac27() && sweep && (sweep->isSettling || sweep->isUp);
  if (!sweepMoving) DodiRerDiag::line("REVEAL called from line " + std::to_string(line));
  ++revealCount;
  unhiddenByRefusal = false;
  sweepRuns().forgetNothingLeft();
  tightFallbackRetries = 0;
  packedRefreshes().stopRetries();
  platform::dropTimer(tightRetryTimer);

  if (sweepMoving) {
    // The items come back out of the overflow first; the cover lifts once they are back.
    sweep->down("reveal");
    collapsed = false;
    revealDropPending = true;
    const int generation = ++revealDropGeneration;
    DodiRerDiag::line("REVEAL called from line " + std::to_string(line) + " - sweep down, cover lifts in 0.3 s");
    platform::MainQueue::asyncAfter(kRevealLiftDelay, weakly([generation](Manager& self) {
                                      if (self.revealDropGeneration != generation) return;
                                      self.revealDropPending = false;
                                      if (self.isTornDown || self.collapsed) return;
                                      self.finishReveal();
                                    }));
    return;
  }
  if (isMac27()) {
    lowerCoverAndForgetClicks(*this);
  } else if (separatorItem) {
    separatorItem->setLength(platform::StatusItem::kVariableLength);
  }
  collapsed = false;
  freshShieldAttempt();
}

void DodiRerManagerController::finishReveal() {
  lowerCoverAndForgetClicks(*this);
  freshShieldAttempt();
}

void DodiRerManagerController::hideLeftOfSeparator() {
  DodiRerDiag::eventLine("Hide Icons Left Of");
  if (onHidePressed) onHidePressed();
  // The application arranges its own icons first and starts the hide itself.
  if (arrangeBeforeFirstHide && arrangeBeforeFirstHide()) return;
  pileReading_->readApplePile("a hide was pressed", true, false, weakly([](Manager& self) { self.hideAfterPileRead(); }));
}

void DodiRerManagerController::showAllIcons() {
  DodiRerDiag::eventLine("Show All Icons");
  userRevealedAt = platform::Clock::now();
  reveal(__LINE__);
  auto& defaults = platform::Defaults::standard();
  defaults.set(kArmedKey, false);
  defaults.remove(kTidyPressedKey);
  applyHoverReveal();
  platform::MainQueue::asyncAfter(kPileBarAfterShowAll, weakly([](Manager& self) {
                                    if (self.isTornDown) return;
                                    self.pileBar().refresh("Show All Icons", true);
                                  }));
}

void DodiRerManagerController::toggleTuckFromHotKey() {
  if (collapsed) {
    userRevealedAt = platform::Clock::now();
    reveal(__LINE__);
    armManualAutoHide();
    return;
  }
  if (!hideArmed()) return;
  hover_->dropManualAutoHide();
  collapse(true, false, nullptr);
}

void DodiRerManagerController::revalidateCollapse() {
  if (!collapsed) return;
  reveal(__LINE__);
  platform::MainQueue::asyncAfter(kRecollapseDelay, weakly([](Manager& self) {
                                    if (self.isTornDown) return;
                                    self.collapse(true, false, nullptr);
                                  }));
}

void DodiRerManagerController::reapplyHideUnhiddenByRefusal(const std::string& reason) {
  if (!isMac27() || !hideArmed() || collapsed || !unhiddenByRefusal) return;
  DodiRerDiag::line("REHIDE after " + reason + " - a refusal had un-hidden the bar");
  restoreCollapseAtLaunch(0, 0);
}

void DodiRerManagerController::emitNotice(const HideNotice& notice) {
  ++noticesEmitted;
  DodiRerDiag::line("NOTICE " + std::string(notice.kindName()));
  if (onHideNotice) onHideNotice(notice);
}

bool DodiRerManagerController::hideArmed() {
  return platform::Defaults::standard().boolean(kArmedKey).value_or(false);
}

bool DodiRerManagerController::packedWanted() {
  return AppSettings::shared().flag(kTightSpacingKey, false) || !DodiRerBarGeometry::coverScreenHasNotch();
}
