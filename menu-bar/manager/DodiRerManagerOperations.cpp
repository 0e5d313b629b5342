// What the application asks of the manager when something outside it changes: a quick-search
// pick of a hidden item, the tight-spacing switch, Space changes, activations, screen changes
// and our own icons about to move. Each decides from the manager's state whether to act and
// hands the work on to the hide, the packed cover, the cover or the sweep.

#include "menu-bar/manager/DodiRerManagerController.h"

#include "app/AppSettings.h"
#include "app/DodiRerDiag.h"
#include "menu-bar/MenuBarLog.h"
#include "menu-bar/away/AwayWait.h"
#include "menu-bar/census/DodiRerBarGeometry.h"
#include "menu-bar/colour/BarColourLooks.h"
#include "menu-bar/colour/BarFilm.h"
#include "menu-bar/copies/CopyWindows.h"
#include "menu-bar/cover/CoverRefusal.h"
#include "menu-bar/cover/CoverShowResult.h"
#include "menu-bar/cover/DodiRerCoverController.h"
#include "menu-bar/full-screen/SolidBarPause.h"
#include "menu-bar/list/ListMemory.h"
#include "menu-bar/manager/HideReveal.h"
#include "menu-bar/manager/HideSettings.h"
#include "menu-bar/manager/LockWait.h"
#include "menu-bar/packed/PackedCover.h"
#include "menu-bar/packed/PackedRefreshes.h"
#include "menu-bar/packed/PackedRefusals.h"
#include "menu-bar/packed/PackedReplanning.h"
#include "menu-bar/pile/PileRoom.h"
#include "menu-bar/shield/OverflowShield.h"
#include "menu-bar/sweep/DodiRerSweep.h"
#include "menu-bar/sweep/SweepDriver.h"
#include "menu-bar/sweep/SweepRuns.h"
#include "menu-bar/sweep/SweepStart.h"
#include "platform/Clock.h"
#include "platform/MainQueue.h"
#include "platform/ScreenCapture.h"
#include "platform/SystemLog.h"

#include <optional>
#include <string>

namespace {
using Manager = DodiRerManagerController;

// The front application's menus may still be growing; one more look after this.
constexpr platform::TimeInterval kMenusRecheckDelay = 0.6;
// The stretch left of the cover while away, looked at twice after an activation.
constexpr platform::TimeInterval kAwayLeftCheckFirst = 0.3;
constexpr platform::TimeInterval kAwayLeftCheckSecond = 0.9;
// Our icons need a moment to stand still before the sweep pushes again.
constexpr platform::TimeInterval kResweepAfterOwnMove = 1.0;
// Screens keep rearranging for a while after the signature changed.
constexpr platform::TimeInterval kScreensSettle = 3.0;
// Past this many failed packed retries in a row the plain cover is re-planned instead.
constexpr int kMostPackedRetries = 2;

bool tightSpacingOn() { return AppSettings::shared().flag(HideSettings::kTightSpacingKey, false); }

std::string site(const char* file, int line) { return std::string(file ? file : "?") + ":" + std::to_string(line); }
}  // namespace

void DodiRerManagerController::openHiddenItem(const std::string& bundleID, const std::optional<std::string>& detail) {
  std::optional<std::string> identifier;
  std::optional<double> recordedMinX;
  for (const DodiRerBarItem& item : listMemory_->listItems()) {
    if (item.bundleID != bundleID || item.detail != detail) continue;
    identifier = item.identifier;
    recordedMinX = item.frame.minX();
    break;
  }
  // Clears `pileOpening`, notes the opening under the chevron, then lowers the sweep and
  // presses 0.4 s later, presses at once, or reveals first below 27.
  openItem(bundleID, detail, identifier, recordedMinX, false);
}

void DodiRerManagerController::applyTightSpacingSetting() {
  if (!isMac27() || !collapsed() || !cover || !cover->shownRegion()) return;
  if (sweepStart().tightInFlight()) return;
  const bool packed = cover->packed().state().has_value();
  const bool capture = platform::ScreenCapture::preflightAccess();
  if (!packed && !capture) return;
  const bool retry = !packed;
  const bool settingOn = tightSpacingOn();

  if (settingOn && capture) {
    hideReveal_->retries().forgetFallbackRetries();
    replanCoverIfShown(retry, false, false, __FILE__, __LINE__);
    return;
  }
  if (capture) {
    const bool notch = DodiRerBarGeometry::coverScreenHasNotch();
    // A plain cover on a notched screen is what the switch now asks for.
    if (!packed && notch) return;
    hideReveal_->retries().forgetFallbackRetries();
    if (!notch || !packed) {
      replanCoverIfShown(retry, false, false, __FILE__, __LINE__);
      return;
    }
  }

  // The packed picture is up but no longer wanted (or can no longer be refreshed): the plain
  // cover takes over when it can.
  hideReveal_->retries().forgetFallbackRetries();
  const std::optional<CoverPlanInputs> inputs = hideReveal_->coverPlanInputs();
  if (!inputs) return;
  CoverRefusal refusal = CoverRefusal::barNotOnScreen();
  if (cover->shownRegion()) {
    cover->forgetPaintedFill();
    const CoverShowResult result = cover->show(*inputs);
    const CoverRefusal* refused = result.asRefused();
    if (!refused) return;
    refusal = *refused;
  }
  if (refusal.kind == CoverRefusal::Kind::barNotOnScreen) {
    cover->solidBarPause().suspendForSolidBar("bar left the screen");
  }
  // Un-hiding the bar would be worse than keeping icons packed the user no longer wants packed.
  menuBarLog().notice("Tarnfold: tight spacing off, but the plain cover refused (" + refusal.printed() +
                      ") — keeping the packed cover rather than un-hiding the bar");
  hideReveal_->emitNotice(HideNotice::tightOffKeptPacked(refusal));
}

void DodiRerManagerController::replanCoverIfShown(bool retryTight, bool fromAppActivation, bool fromSpaceChange,
                                                  const char* file, int line) {
  const bool coverUp = cover && cover->shownRegion().has_value();
  if (fromSpaceChange) {
    packedRefusals().forgetSolidBarFollowUps();
    packedReplanning_->forgetSpaceReturnReplans();
    DodiRerDiag::line(std::string("SPACE change - collapsed ") + (collapsed() ? "true" : "false") + ", cover " +
                      (coverUp ? "up" : "not up"));
    if (!isMac27()) return;
    // A cover that is up follows the Space; one taken down may have been paused by a solid bar.
    if (cover && (collapsed() || !coverUp)) cover->solidBarPause().spaceChanged();
  }
  if (!isMac27() || !collapsed() || !coverUp) return;
  if (lockWait().coverWorkWaitsWhileLocked("replan")) return;
  if ((sweepDriver().spacer() && sweepDriver().spacer()->isSettling()) || pileRoom().held()) {
    packedRefreshes().setTightLayoutRefreshPending(true);
    return;
  }
  if (awayWait().barAwayOnOtherScreen()) {
    packedRefreshes().setTightLayoutRefreshPending(true);
    if (fromSpaceChange) awayWait_->lookAgainAfterSpaceChangeWhileAway();
    if (fromAppActivation) {
      for (const platform::TimeInterval delay : {kAwayLeftCheckFirst, kAwayLeftCheckSecond}) {
        platform::MainQueue::asyncAfter(delay, weakly([](Manager& self) { self.awayWait_->checkLeftOfCoverWhileAway(); }));
      }
    }
    awayWait().waitForBarToReturn();
    return;
  }

  const bool packed = sweepStart().packedLayoutShowing();
  if (fromAppActivation && packed) {
    if (!packedReplanning_->replanIfMenusUnderCover()) {
      platform::MainQueue::asyncAfter(kMenusRecheckDelay, weakly([](Manager& self) {
        (void)self.packedReplanning().replanIfMenusUnderCover();
      }));
    }
    cover->copyWindows().refresh();
    packedReplanning_->checkTightFenceAfterActivation();
    packedReplanning_->refreshTightPixelsOnActivation();
    return;
  }
  if (sweepStart().tightInFlight()) {
    if (packed) {
      DodiRerDiag::line("WHY replan queued behind a capture, from " + site(file, line));
      packedRefreshes().setTightLayoutRefreshPending(true);
    }
    return;
  }
  if (packed) {
    DodiRerDiag::line("WHY replan asked from " + site(file, line));
    sweepStart().setTightInFlight(true);
    platform::MainQueue::async(
        weakly([fromSpaceChange](Manager& self) { self.packedReplanning().replanShownPackedCover(fromSpaceChange); }));
    return;
  }
  const bool packedRetryApplies = (retryTight || fromSpaceChange) && platform::ScreenCapture::preflightAccess() &&
                                  (tightSpacingOn() || !DodiRerBarGeometry::coverScreenHasNotch()) &&
                                  hideReveal_->retries().fallbackRetries() <= kMostPackedRetries;
  if (packedRetryApplies) {
    sweepStart().setTightInFlight(true);
    platform::MainQueue::async(weakly([](Manager& self) { self.packedReplanning().retryPackedOverPlainCover(); }));
    return;
  }
  packedRefusals().replanFillCover(false);
}

void DodiRerManagerController::ownIconsWillMove() {
  DodiRerSweep* spacer = sweepDriver().spacer();
  if (!spacer || !(spacer->isSettling() || spacer->isUp())) return;
  spacer->down("own icons moving");
  platform::MainQueue::asyncAfter(kResweepAfterOwnMove, weakly([](Manager& self) { self.sweepStart().startSweepIfTight(); }));
}

void DodiRerManagerController::noteRealScreenChange() {
  screensSettleAt = platform::Clock::now() + kScreensSettle;
  if (!cover) return;
  // The shield photographs the bar anew on the rearranged screens.
  cover->shield().forgetBackdrops();
}

void DodiRerManagerController::quickColourLooksAfterScreenChange() {
  if (!cover) return;
  cover->filmBarsIfAsked();
  if (isMac27() && collapsed()) cover->colourLooks().quickColourLooks({1.2, 2.8}, "screen change", std::nullopt);
}

void DodiRerManagerController::sweepScreensChanged() {
  DodiRerSweep* spacer = sweepDriver().spacer();
  if (!isMac27() || !collapsed() || !spacer) return;
  if (awayWait().barAwayOnOtherScreen()) {
    DodiRerDiag::line("SWEEP screens changed while our icons are away - answered when they return");
    sweepRuns().holdScreensChange();
    awayWait().waitForBarToReturn();
    return;
  }
  sweepRuns().forgetScreensChange();
  if (spacer->isUp()) {
    if (!spacer->farCap()) {
      spacer->screensChanged();
      return;
    }
    spacer->down("screens changed under far spacers only");
    sweepRuns().forgetRetries();
    sweepStart().startSweepIfTight();
    return;
  }
  if (spacer->isSettling()) {
    spacer->screensChanged();
    return;
  }
  sweepRuns().forgetRetries();
  DodiRerDiag::line("SWEEP screens changed with the sweep down - raising it");
  sweepStart().startSweepIfTight();
}
