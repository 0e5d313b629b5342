// Keeping a packed cover current: the re-plan runs and the checks made on an activation.

#include "menu-bar/manager/DodiRerManagerController.h"

#include "app/DodiRerDiag.h"
#include "menu-bar/census/DodiRerBarGeometry.h"
#include "menu-bar/census/DodiRerResolution.h"
#include "menu-bar/cover/DodiRerCoverController.h"
#include "menu-bar/manager/HideReveal.h"
#include "menu-bar/packed/DodiRerTightFenceMonitor.h"
#include "menu-bar/packed/PackedPlanning.h"
#include "menu-bar/packed/PackedRefreshes.h"
#include "menu-bar/packed/PackedRefusals.h"
#include "menu-bar/packed/TightPlanLogic.h"
#include "menu-bar/replay/DrawnIconRoutes.h"
#include "menu-bar/sweep/DodiRerSweep.h"
#include "platform/Clock.h"
#include "platform/MainQueue.h"
#include "platform/Screen.h"

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

using Manager = DodiRerManagerController;
using TightPlanLogic::number;

constexpr platform::TimeInterval kMovingBarRefreshDelay = 2.0;
// Menus ending this little past the cover's edge are rounding, not a reach under it.
constexpr double kMenusReachSlack = 1;
// Live frames that do not answer this quickly drop out of the fence check.
constexpr platform::TimeInterval kFenceResolveTimeout = 0.1;
// An activation repaints the backdrop at most this often (seconds of up-time).
constexpr platform::TimeInterval kActivationBackdropInterval = 12;
constexpr int kMostSpaceReturnResweeps = 1;

// The display whose bar the packed cover follows: the first listed, else the main one.
std::optional<platform::Screen> firstScreen() {
  const auto screens = platform::Screens::all();
  if (!screens.empty()) return screens.front();
  return platform::Screens::main();
}

bool staleFrameGap(const std::optional<TightCoverGap>& gap) { return gap && gap->framesDisagreed(); }

// Run A after `collapseTight` answered.
void shownPackedCoverReplanned(Manager& self, bool shown, bool fromSpaceChange) {
  self.setTightInFlight(false);
  if (!self.collapsed) {
    self.packedRefusals().dropCoverRevealedDuringCapture(shown);
    return;
  }
  if (shown) {
    self.hideReveal().retries().fallbackRetries = 0;
    self.runQueuedTightRefresh();
    return;
  }
  if (self.lastTightRefusalWasSolidBar) {
    self.packedRefusals().scheduleSolidBarFollowUp();
    return;
  }
  if (self.packedPlanning().lastPlanRefusedMidMove()) {
    // The picture stays; once the bar has landed the layout is read again.
    DodiRerDiag::line("WHY re-plan kept the packed cover - the bar is moving screens");
    platform::MainQueue::asyncAfter(kMovingBarRefreshDelay, self.weakly([](Manager& later) {
      later.refreshTightLayout(false, __LINE__);
    }));
    return;
  }
  const bool resweepAfterSpaceReturn = fromSpaceChange && staleFrameGap(self.hideReveal().retries().lastTightGap) &&
                                       self.spaceReturnReplans < kMostSpaceReturnResweeps && self.sweep;
  if (resweepAfterSpaceReturn) {
    ++self.spaceReturnReplans;
    DodiRerDiag::line("WHY space-return re-plan kept the packed cover and re-runs the sweep under it");
    self.sweep->down("space return re-sweep");
    self.startSweepIfTight();
    return;
  }
  if (self.packedRefusals().keptPackedCoverOnStaleFrames()) return;

  self.packedRefusals().replanFillCover(true);
  if (self.packedLayoutShowing()) {
    if (!self.barAwayOnOtherScreen()) self.packedRefusals().scheduleKeptPackedRetry();
    return;
  }
  self.scheduleTightFallbackRetry();
}

// Run B after `collapseTight` answered.
void packedRetriedOverPlainCover(Manager& self, bool shown) {
  self.setTightInFlight(false);
  if (!self.collapsed) {
    self.packedRefusals().dropCoverRevealedDuringCapture(shown);
    return;
  }
  if (shown) {
    self.hideReveal().retries().fallbackRetries = 0;
    self.startSweepIfTight();
    self.runQueuedTightRefresh();
    return;
  }
  if (self.lastTightRefusalWasSolidBar) {
    self.packedRefusals().scheduleSolidBarFollowUp();
    return;
  }
  ++self.hideReveal().retries().fallbackRetries;
  if (self.packedRefusals().keptPackedCoverOnStaleFrames()) return;
  self.packedRefusals().replanFillCover(false);
  self.scheduleTightFallbackRetry();
}

}  // namespace

void DodiRerManagerController::replanShownPackedCover(bool fromSpaceChange) {
  collapseTight(weakly([fromSpaceChange](Manager& self, bool shown) {
    shownPackedCoverReplanned(self, shown, fromSpaceChange);
  }));
}

void DodiRerManagerController::retryPackedOverPlainCover() {
  collapseTight(weakly([](Manager& self, bool shown) { packedRetriedOverPlainCover(self, shown); }));
}

bool DodiRerManagerController::replanIfMenusUnderCover() {
  if (!isMac27() || !collapsed || !packedLayoutShowing()) return false;
  const double coverMinX = cover->tight->layout.coverMinX;
  const std::optional<platform::Screen> screen = firstScreen();
  // Beside a camera housing the menus never reach the cover's side of it.
  if (!screen || screen->notchRightEdge) return false;

  const double menusMaxX = frontmostMenusMaxX();
  const bool menusOnThisDisplay = screen->frame.maxX() >= menusMaxX;
  if (menusMaxX > coverMinX + kMenusReachSlack && menusOnThisDisplay) {
    DodiRerDiag::line("WHY the front app's menus end at " + number(menusMaxX) + ", under the cover from " +
                      number(coverMinX) + " - re-plan");
  } else {
    std::optional<double> leftmost;
    for (const platform::Rect& frame : DodiRerBarGeometry::barItemFrames(*screen)) {
      if (frame.maxX() > coverMinX || frame.minX() <= screen->frame.minX()) continue;
      leftmost = std::min(leftmost.value_or(frame.minX()), frame.minX());
    }
    if (!leftmost) return false;
    DodiRerDiag::line("WHY a bar item now starts at " + number(*leftmost) + ", left of the cover from " +
                      number(coverMinX) + " - re-plan");
  }
  refreshTightLayout(false, __LINE__);
  packedRefreshes().scheduleSettledReplan();
  return true;
}

void DodiRerManagerController::checkTightFenceAfterActivation() {
  DodiRerTightFenceMonitor::Snapshot baseline;
  DodiRerTightFenceMonitor::Snapshot live;
  std::optional<double> baselineOwnEdge;
  std::optional<double> liveOwnEdge;
  for (const auto& [id, route] : drawnIcons().routes()) {
    if (route.kind == TightRoute::Kind::own) {
      baselineOwnEdge = std::min(baselineOwnEdge.value_or(route.frame.minX()), route.frame.minX());
    }
  }
  if (coverOwnIconButtons) {
    for (const OwnIconButton& own : coverOwnIconButtons()) {
      liveOwnEdge = std::min(liveOwnEdge.value_or(own.frame.minX()), own.frame.minX());
    }
  }
  if (!baselineOwnEdge || !liveOwnEdge) {
    pendingTightFenceChanges.reset();
    return;
  }
  baseline.fenceX = *baselineOwnEdge;
  live.fenceX = *liveOwnEdge;

  for (const auto& [id, route] : drawnIcons().routes()) {
    if (route.kind != TightRoute::Kind::foreign) continue;
    baseline.minXByID[id] = route.minX;
    const auto found = resolveDodiRerItem(route.bundleID, route.detail, route.identifier, route.minX, true,
                                          kFenceResolveTimeout, false, ownPID);
    if (found) live.minXByID[id] = found->frame.minX();
  }

  std::vector<std::string> changed = DodiRerTightFenceMonitor::changedIDs(baseline, live);
  if (changed.empty()) {
    pendingTightFenceChanges.reset();
    return;
  }
  // One sighting may be an item caught mid-move; the same ids twice in a row are a real change.
  if (pendingTightFenceChanges == changed) {
    pendingTightFenceChanges.reset();
    refreshCache();
    refreshTightLayout(false, __LINE__);
    return;
  }
  pendingTightFenceChanges = std::move(changed);
}

void DodiRerManagerController::refreshTightPixelsOnActivation() {
  if (const std::optional<platform::Screen> screen = firstScreen()) {
    const double menusMaxX = frontmostMenusMaxX();
    const bool menusElsewhere = menusMaxX > screen->frame.maxX() || menusMaxX < screen->frame.minX();
    if (menusMaxX != 0 && menusElsewhere) return;
  }
  const platform::TimeInterval now = platform::Clock::uptime();
  if (now - lastActivationRefresh < kActivationBackdropInterval) return;
  lastActivationRefresh = now;
  refreshTightBackdrop(__LINE__);
}
