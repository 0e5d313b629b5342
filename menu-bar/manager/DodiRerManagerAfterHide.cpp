// Once the bar is hidden: the sweep start and its waits.

#include "menu-bar/manager/DodiRerManagerController.h"

#include "app/DodiRerDiag.h"
#include "menu-bar/away/AwayWait.h"
#include "menu-bar/census/BarItemCache.h"
#include "menu-bar/chevron/ChevronMenu.h"
#include "menu-bar/copies/CopyWindows.h"
#include "menu-bar/cover/DodiRerCoverController.h"
#include "menu-bar/packed/PackedCover.h"
#include "menu-bar/packed/PackedRefreshes.h"
#include "menu-bar/pile/ApplePileBarController.h"
#include "menu-bar/sweep/DodiRerSweep.h"
#include "menu-bar/sweep/SweepDriver.h"
#include "menu-bar/sweep/SweepRuns.h"
#include "platform/Clock.h"
#include "platform/MainQueue.h"

#include <algorithm>

namespace {

using Manager = DodiRerManagerController;

// Seconds, counted from when our icons began to move. The test is strict: a start asked for at 40
// s is put off, one at exactly 90 s goes on to the next check.
constexpr platform::TimeInterval kOwnIconsReseatWait = 90;
constexpr double kBarTopBand = 5;      // an item whose top is below this stands on the main bar
constexpr double kLeftOfOwnSlack = 4;  // an item must start this far left of our icons to count

}  // namespace

// Wakes a waiting sweep on the change from true to false, so the old value is read before it is
// overwritten. The start is queued to run after the caller has returned, and the state is checked
// again then.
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
  return cover && cover->shownRegion() && cover->packed().state();
}

void DodiRerManagerController::startWaitingSweepIfReady() {
  if (sweepRuns().waitingForPlan() && collapsed && !tightInFlight() && packedLayoutShowing()) startSweepIfTight();
}

// A full layout refresh takes the place of the pixel refresh. startSweepIfTight leaves the flag
// raised; it is cleared before the refresh, so that a request raised meanwhile survives for the
// next call.
void DodiRerManagerController::runQueuedTightRefresh() {
  if (packedRefreshes().tightLayoutRefreshPending()) {
    packedRefreshes().setTightLayoutRefreshPending(false);
    packedRefreshes().refreshTightLayout(false, __LINE__);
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
  if (!chevronMenu().ownIconsInApplePile().empty()) {
    if (sweepRuns().waitForOwnIcons()) DodiRerDiag::line("SWEEP waits - our own icons are in Apple's pile");
    return;
  }
  sweepRuns().ownIconsOutOfPile();
  if (roomHeld()) {
    DodiRerDiag::line("SWEEP waits - our icons are shrunk for an item out of Apple's pile");
    return;
  }
  // Noting the wait lets setTightInFlight or runQueuedTightRefresh start the sweep later; without
  // it startWaitingSweepIfReady does nothing.
  if (!packedLayoutShowing() || tightInFlight()) {
    if (sweepRuns().waitForPlan()) DodiRerDiag::line("SWEEP waits for the plan in flight");
    return;
  }
  sweepRuns().planReady();
  if (awayWait().barAwayOnOtherScreen()) {
    awayWait().waitForBarToReturn();
    return;
  }

  refreshCache();
  // Without this edge the look for items is skipped and the sweep goes up regardless.
  const std::optional<double> ownMinX = sweep->ownMinX ? sweep->ownMinX() : std::nullopt;
  if (ownMinX) {
    bool somethingLeft = false;
    for (const BarItem& item : barCache().items()) {
      const bool onMainBar = item.frame.minY() < kBarTopBand && item.frame.width() >= 1;
      // With our icons starting at 1200, an item at 1190 counts and one at 1197 does not, as the
      // limit is 1196.
      if (onMainBar && item.frame.minX() < *ownMinX - kLeftOfOwnSlack) somethingLeft = true;
    }
    const bool arrowShows = sweep->chevronFrame && sweep->chevronFrame().has_value();
    if (!arrowShows && !somethingLeft) {
      // The wait is noted though the plan is ready, so that a later refresh looks at the bar
      // again.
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
  // The bar is read once more and that reading kept while the sweep is still down, so both steps
  // must stay ahead of up().
  refreshCache();
  barCache().keepPreSweep();
  if (cover) cover->copyWindows().scheduleEdgeChecks({1, 3, 6});
  sweep->up();
}
