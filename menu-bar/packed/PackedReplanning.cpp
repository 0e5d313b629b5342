/*
 * Re-plans a cover that is already up and spots when the bar has changed enough to need it. Both
 * runs start with collapseTight and differ in what a refusal leads to: over a shown packed cover
 * the picture is kept where possible, over the plain cover the plain one is planned again. The
 * checks below them compare the live bar with the cover's edge or the drawn routes and request a
 * layout or backdrop refresh instead of planning themselves. Some keep their last finding between
 * calls, so the order and number of calls matter.
 */
#include "menu-bar/packed/PackedReplanning.h"

#include "app/DodiRerDiag.h"
#include "menu-bar/census/DodiRerBarGeometry.h"
#include "menu-bar/census/DodiRerResolution.h"
#include "menu-bar/manager/HideRetries.h"
#include "menu-bar/manager/PrintedPayload.h"
#include "menu-bar/packed/DodiRerTightFenceMonitor.h"
#include "menu-bar/packed/PackedRefreshes.h"
#include "menu-bar/packed/PackedRefusals.h"
#include "menu-bar/packed/TightPlanLogic.h"
#include "platform/Clock.h"
#include "platform/MainQueue.h"
#include "platform/Screen.h"

#include <algorithm>
#include <utility>

namespace {

using TightPlanLogic::number;

constexpr platform::TimeInterval kMovingBarRefreshDelay = 2.0;
// Menus ending this little past the cover's edge are rounding, not a reach under it.
constexpr double kMenusReachSlack = 1;
// Live frames that do not answer this quickly drop out of the fence check.
constexpr platform::TimeInterval kFenceResolveTimeout = 0.1;
// An activation repaints the backdrop at most this often (seconds of up-time).
constexpr platform::TimeInterval kActivationBackdropInterval = 12;
// Compared with a strict less-than, so 1 allows one re-sweep.
constexpr int kMostSpaceReturnResweeps = 1;

// The display whose bar the packed cover follows: the first listed, else the main one.
std::optional<platform::Screen> firstScreen() {
  const auto screens = platform::Screens::all();
  if (!screens.empty()) return screens.front();
  return platform::Screens::main();
}

bool staleFrameGap(const std::optional<TightCoverGap>& gap) { return gap && gap->framesDisagreed(); }

// A callback that runs `body` on the re-planning while it lives.
template <class Body>
auto weakly(PackedReplanning& replanning, Body body) {
  return [weak = platform::WeakRef<PackedReplanning>(&replanning), body](auto&&... args) {
    if (auto* self = weak.get()) body(*self, std::forward<decltype(args)>(args)...);
  };
}

}  // namespace

PackedReplanning::PackedReplanning(Needs needs) : needs_(std::move(needs)) {}

PackedReplanning::~PackedReplanning() = default;

// Run A after `collapseTight` answered.
void PackedReplanning::shownPackedCoverReplanned(bool shown, bool fromSpaceChange) {
  // Cleared before any return, so no outcome leaves the flag set, and before the queued refresh is
  // run.
  needs_.setTightInFlight(false);
  // The icons may have been revealed while the photograph was taken; a cover that was shown after
  // that has to come down again.
  if (!needs_.collapsed()) {
    needs_.refusals.dropCoverRevealedDuringCapture(shown);
    return;
  }
  if (shown) {
    needs_.retries.forgetFallbackRetries();
    needs_.runQueuedTightRefresh();
    return;
  }
  // Returns before the plain cover is tried, so the shown cover stays and no fallback retry is
  // used up.
  if (lastRefusalWasSolidBar_) {
    needs_.refusals.scheduleSolidBarFollowUp();
    return;
  }
  if (needs_.lastPlanRefusedMidMove()) {
    // The picture stays; once the bar has landed the layout is read again.
    DodiRerDiag::line("WHY re-plan kept the packed cover - the bar is moving screens");
    platform::MainQueue::asyncAfter(kMovingBarRefreshDelay, weakly(*this, [](PackedReplanning& later) {
      later.needs_.refreshTightLayout(__LINE__);
    }));
    return;
  }
  const bool resweepAfterSpaceReturn = fromSpaceChange && staleFrameGap(needs_.retries.lastTightGap()) &&
                                       spaceReturnReplans_ < kMostSpaceReturnResweeps && needs_.hasSweep();
  if (resweepAfterSpaceReturn) {
    // Counted before the sweep restarts, so another stale answer after it falls through to the
    // timed retry instead of sweeping again.
    ++spaceReturnReplans_;
    DodiRerDiag::line("WHY space-return re-plan kept the packed cover and re-runs the sweep under it");
    // The old sweep is lowered first, as a new one is started in its place under the kept cover.
    needs_.lowerSweep("space return re-sweep");
    needs_.startSweepIfTight();
    return;
  }
  if (needs_.refusals.keptPackedCoverOnStaleFrames()) return;

  // May leave the packed cover, a plain one or none, so what shows is asked again afterwards to
  // choose the retry.
  needs_.refusals.replanFillCover(true);
  if (needs_.packedLayoutShowing()) {
    // With the bar away, replanFillCover has already queued a refresh and begun waiting, so a
    // timed retry is not added.
    if (!needs_.barAwayOnOtherScreen()) needs_.refusals.scheduleKeptPackedRetry();
    return;
  }
  needs_.scheduleTightFallbackRetry();
}

// Run B after `collapseTight` answered.
void PackedReplanning::packedRetriedOverPlainCover(bool shown) {
  needs_.setTightInFlight(false);
  if (!needs_.collapsed()) {
    needs_.refusals.dropCoverRevealedDuringCapture(shown);
    return;
  }
  if (shown) {
    needs_.retries.forgetFallbackRetries();
    // The plain cover has just given way to the packed one, so the sweep is started here; the run
    // over a shown packed cover leaves it out on success.
    needs_.startSweepIfTight();
    needs_.runQueuedTightRefresh();
    return;
  }
  if (lastRefusalWasSolidBar_) {
    needs_.refusals.scheduleSolidBarFollowUp();
    return;
  }
  needs_.retries.noteRetry();
  if (needs_.refusals.keptPackedCoverOnStaleFrames()) return;
  needs_.refusals.replanFillCover(false);
  needs_.scheduleTightFallbackRetry();
}

void PackedReplanning::replanShownPackedCover(bool fromSpaceChange) {
  needs_.collapseTight(weakly(*this, [fromSpaceChange](PackedReplanning& self, bool shown) {
    self.shownPackedCoverReplanned(shown, fromSpaceChange);
  }));
}

void PackedReplanning::retryPackedOverPlainCover() {
  needs_.collapseTight(
      weakly(*this, [](PackedReplanning& self, bool shown) { self.packedRetriedOverPlainCover(shown); }));
}

bool PackedReplanning::replanIfMenusUnderCover() {
  if (!needs_.mac27() || !needs_.collapsed() || !needs_.packedLayoutShowing()) return false;
  const double coverMinX = needs_.packedCoverMinX();
  const std::optional<platform::Screen> screen = firstScreen();
  // Beside a camera housing the menus never reach the cover's side of it.
  if (!screen || screen->notchRightEdge) return false;

  const double menusMaxX = needs_.frontmostMenusMaxX();
  // Menus ending past this display's right edge belong to another one. With a display ending at
  // 1500 and the cover from 900, an end at 950 re-plans, 901 is within the slack, and 1700 goes on
  // to the item check.
  const bool menusOnThisDisplay = screen->frame.maxX() >= menusMaxX;
  if (menusMaxX > coverMinX + kMenusReachSlack && menusOnThisDisplay) {
    DodiRerDiag::line("WHY the front app's menus end at " + number(menusMaxX) + ", under the cover from " +
                      number(coverMinX) + " - re-plan");
  } else {
    std::optional<double> leftmost;
    for (const platform::Rect& frame : DodiRerBarGeometry::barItemFrames(*screen)) {
      // Only items lying wholly left of the cover count, and not those at or before the display's
      // left edge. With the cover from 900, a frame from 860 to 890 counts, while one from 890 to
      // 910 is skipped.
      if (frame.maxX() > coverMinX || frame.minX() <= screen->frame.minX()) continue;
      leftmost = std::min(leftmost.value_or(frame.minX()), frame.minX());
    }
    if (!leftmost) return false;
    DodiRerDiag::line("WHY a bar item now starts at " + number(*leftmost) + ", left of the cover from " +
                      number(coverMinX) + " - re-plan");
  }
  needs_.refreshTightLayout(__LINE__);
  // Follows the immediate refresh with a later re-read, in case the bar is still moving now.
  needs_.refreshes.scheduleSettledReplan();
  return true;
}

void PackedReplanning::checkTightFenceAfterActivation() {
  using Kind = replay::TightRoute::Kind;
  DodiRerTightFenceMonitor::Snapshot baseline;
  DodiRerTightFenceMonitor::Snapshot live;
  std::optional<double> baselineOwnEdge;
  std::optional<double> liveOwnEdge;
  const auto& routes = needs_.drawnRoutes();
  for (const auto& [id, route] : routes) {
    if (route.kind == Kind::own) {
      baselineOwnEdge = std::min(baselineOwnEdge.value_or(route.frame.minX()), route.frame.minX());
    }
  }
  for (const platform::Rect& frame : needs_.ownButtonFrames()) {
    liveOwnEdge = std::min(liveOwnEdge.value_or(frame.minX()), frame.minX());
  }
  // Without an own icon on both sides there is no fence to compare against; the earlier sighting
  // is dropped too, so it cannot pair with a much later one.
  if (!baselineOwnEdge || !liveOwnEdge) {
    pendingFenceChanges_.reset();
    return;
  }
  baseline.fenceX = *baselineOwnEdge;
  live.fenceX = *liveOwnEdge;

  for (const auto& [id, route] : routes) {
    if (route.kind != Kind::foreign) continue;
    baseline.minXByID[id] = route.minX;
    const auto found = resolveDodiRerItem(route.bundleID, route.detail, route.identifier, route.minX, true,
                                          kFenceResolveTimeout, false, needs_.ownPID());
    // An item that is not found stays out of the live snapshot but remains in the baseline.
    if (found) live.minXByID[id] = found->frame.minX();
  }

  std::vector<std::string> changed = DodiRerTightFenceMonitor::changedIDs(baseline, live);
  if (changed.empty()) {
    pendingFenceChanges_.reset();
    return;
  }
  // One sighting may be an item caught mid-move; the same ids twice in a row are a real change.
  if (pendingFenceChanges_ == changed) {
    pendingFenceChanges_.reset();
    // The cache is refreshed before the layout is requested, so that the request follows fresh
    // data.
    needs_.refreshCache();
    needs_.refreshTightLayout(__LINE__);
    return;
  }
  pendingFenceChanges_ = std::move(changed);
}

void PackedReplanning::refreshTightPixelsOnActivation() {
  if (const std::optional<platform::Screen> screen = firstScreen()) {
    const double menusMaxX = needs_.frontmostMenusMaxX();
    const bool menusElsewhere = menusMaxX > screen->frame.maxX() || menusMaxX < screen->frame.minX();
    // Returns before the time is stamped, so an activation on another display does not use up the
    // interval. An end of 0 is not taken as a position and passes.
    if (menusMaxX != 0 && menusElsewhere) return;
  }
  const platform::TimeInterval now = platform::Clock::uptime();
  // After a repaint at 100 s of up-time, an activation at 111 s is skipped and one at 112 s
  // repaints.
  if (now - lastActivationRefresh_ < kActivationBackdropInterval) return;
  lastActivationRefresh_ = now;
  needs_.refreshTightBackdrop(__LINE__);
}

void PackedReplanning::replanIfOwnIconsBackOnBar(bool packedCoverShown) {
  if (!needs_.collapsed() || needs_.barAwayOnOtherScreen() || !packedCoverShown || needs_.drawnRoutes().empty()) {
    // Forgetting the answered icons here lets the same ones trigger a re-plan once the conditions
    // hold again.
    ownIconsBackReplanned_.clear();
    return;
  }
  const std::vector<platform::Rect> frames = needs_.ownButtonFrames();
  const auto pileIDs = needs_.ownIconsInApplePile();
  const std::set<std::string> inPile(pileIDs.begin(), pileIDs.end());
  std::set<std::string> back;
  for (std::size_t i = 0; i < frames.size(); ++i) {
    // The id is the button's index, so it matches the drawn routes only while both number our
    // icons in the same order.
    const std::string id = "o" + std::to_string(i);
    // Written as a negated comparison so that a width that is not a number is skipped along with
    // widths under 1.
    if (needs_.drawnRoutes().contains(id) || inPile.contains(id) || !(frames[i].width() >= 1)) continue;
    back.insert(id);
  }
  // Each set is answered once: o1 back re-plans, o1 still back does nothing. The empty set is
  // stored as well, so o1 leaving and coming back re-plans again.
  if (back == ownIconsBackReplanned_) return;
  ownIconsBackReplanned_ = back;
  if (back.empty()) return;
  const std::vector<std::string> ids(back.begin(), back.end());
  DodiRerDiag::line("WHY our icons " + PrintedPayload::joined(ids, ", ") +
                    " are back on the bar, not in the picture - re-plan");
  needs_.refreshTightLayout(__LINE__);
  needs_.refreshes.scheduleSettledReplan();
}
