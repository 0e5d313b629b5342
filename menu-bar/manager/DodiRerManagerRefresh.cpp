// The small entry points the manager's observers call (another application's glyph changed,
// looks for a desktop reveal) and the upkeep of the shown packed cover: its pixel, backdrop and
// layout refreshes, one photograph at a time, their delayed retries and the settled re-read.

#include "menu-bar/manager/DodiRerManagerController.h"

#include "app/DodiRerDiag.h"
#include "menu-bar/MenuBarLog.h"
#include "menu-bar/census/DodiRerBarGeometry.h"
#include "menu-bar/cover/DodiRerCoverController.h"
#include "menu-bar/manager/PrintedPayload.h"
#include "menu-bar/own-icons/DodiRerAnchorBroadcast.h"
#include "menu-bar/replay/DrawnIconRoutes.h"
#include "menu-bar/shield/ShieldWatch.h"
#include "menu-bar/sweep/DodiRerSweep.h"
#include "platform/Clock.h"
#include "platform/MainQueue.h"
#include "platform/Screen.h"
#include "platform/SystemLog.h"
#include "platform/Timer.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>
#include <vector>

namespace {

using Manager = DodiRerManagerController;

// A foreign application's glyph changes redraw at most this often.
constexpr platform::TimeInterval kForeignGlyphThrottle = 1.0;
// After a click, the desktop may be revealed; look a few times while the reveal animates.
constexpr platform::TimeInterval kDesktopRevealLooks[] = {0.03, 0.1, 0.25};
// A layout walk this slow is worth a line.
constexpr double kSlowLayoutWalkMs = 300;

using TightLayoutAnswer = DodiRerCoverController::TightLayoutAnswer;
using TightDoneAnswer = DodiRerCoverController::TightDoneAnswer;

// Delayed retries per generation: one per entry of the delay list.
constexpr int kMostRefreshRetries = static_cast<int>(std::size(Manager::ownIconRedrawRetryDelays));
// Pixel failures that point at a changed bar turn into this many layout re-reads per generation.
constexpr int kMostPixelReplans = 3;
// The settled re-read waits this long after the latest sign that the bar was moving.
constexpr platform::TimeInterval kSettledReplanDelay = 1.0;

// The words of the re-read line for a pixel failure that points at a changed bar; none for
// failures a repeat of the same photograph may cure.
std::optional<std::string> replanReason(const TightCoverGap& gap) {
  using Kind = TightCoverGap::Kind;
  if (gap.kind == Kind::unclaimedInk) return "unclaimed ink";
  if (gap.kind == Kind::lostInk) return "lost ink";
  if (gap.kind == Kind::plan && gap.planGap.kind == DodiRerTightCoverPlan::Gap::Kind::noOwnIcons) return "noOwnIcons";
  return std::nullopt;
}

// Puts the shield over the system's overflow arrow after a refresh; true when it stands.
bool shieldStep(Manager& self) {
  if (self.isTornDown || !self.collapsed || !self.cover) return false;
  const auto screen = self.shieldScreen(*self.cover);
  const auto arrow = DodiRerBarGeometry::dodiRerAgentGeometry().overflowFrame;
  if (!screen || !arrow) return false;
  if (!self.cover->showOverflowShield(arrow, *screen, true)) return false;
  self.shieldWatch().start();
  return true;
}

// The end of a pixel refresh: publish the repainted picture, or re-read, repeat or retry.
void pixelRefreshEnded(Manager& self, const TightLayoutAnswer& answer) {
  if (!answer) menuBarLog().notice("Tarnfold: pixels refresh FAILED - " + answer.error().printed());
  self.setTightInFlight(false);
  const bool askedAgain = self.tightPixelRefreshPending;
  self.tightPixelRefreshPending = false;

  const auto freshLayoutIfPending = [&self] {
    if (!self.tightLayoutRefreshPending) return false;
    self.tightLayoutRefreshPending = false;
    self.refreshTightLayout(false, __LINE__);
    return true;
  };

  if (!answer) {
    const TightCoverGap& gap = answer.error();
    if (gap.kind == TightCoverGap::Kind::barDimmed) {
      if (self.barAwayOnOtherScreen()) {
        self.tightPixelRefreshPending = true;
        self.waitForBarToReturn();
      } else {
        (void)freshLayoutIfPending();
      }
      return;
    }
    if (freshLayoutIfPending()) return;
    if (const auto reason = replanReason(gap); reason && self.tightPixelNoOwnIconsReplans < kMostPixelReplans) {
      ++self.tightPixelNoOwnIconsReplans;
      DodiRerDiag::line("REPLAN refreshPixels after " + *reason + " - reading the frames again, attempt " +
                        std::to_string(self.tightPixelNoOwnIconsReplans));
      self.refreshTightLayout(true, __LINE__);
      return;
    }
    if (askedAgain) {
      self.refreshTightPixels(false, __LINE__);
    } else {
      self.scheduleTightPixelRefreshRetry();
    }
    return;
  }

  // A layout asked for meanwhile replaces this picture, so it is not published.
  if (freshLayoutIfPending()) return;
  if (!shieldStep(self) && self.shieldWatch().retryCanHelp()) {
    if (askedAgain) {
      self.refreshTightPixels(false, __LINE__);
    } else {
      self.scheduleTightPixelRefreshRetry();
    }
    return;
  }
  self.tightPixelRefreshRetries = 0;
  self.tightPixelNoOwnIconsReplans = 0;
  self.publishDrawnAnchors(*answer);
  if (self.cover && self.cover->lastPresentSawWidthChange()) self.scheduleSettledReplan();
  if (askedAgain) self.refreshTightPixels(false, __LINE__);
  self.startWaitingSweepIfReady();
}

// The end of a backdrop refresh; whatever it answered, what queued behind it runs next.
void backdropRefreshEnded(Manager& self, const TightDoneAnswer& answer) {
  self.setTightInFlight(false);
  const bool askedAgain = self.tightBackdropRefreshPending;
  self.tightBackdropRefreshPending = false;

  if (!answer && answer.error().kind == TightCoverGap::Kind::barDimmed) {
    // A dim bar at home is left alone; one away is photographed once it is back.
    if (self.barAwayOnOtherScreen()) {
      self.tightBackdropRefreshPending = true;
      self.waitForBarToReturn();
    }
  } else if (!answer) {
    menuBarLog().notice("Tarnfold: backdrop refresh FAILED - " + answer.error().printed());
    self.refreshTightPixels(false, __LINE__);
  } else {
    (void)shieldStep(self);
  }

  if (askedAgain) {
    self.refreshTightBackdrop(__LINE__);
    return;
  }
  if (self.tightLayoutRefreshPending) {
    self.tightLayoutRefreshPending = false;
    self.refreshTightLayout(false, __LINE__);
  } else {
    self.refreshPendingTightPixelsIfReady();
  }
  self.startWaitingSweepIfReady();
}

// The end of a re-plan's photograph. A reveal meanwhile wins even when a new hide followed it:
// the picture was planned for the bar before the reveal.
void replanEnded(Manager& self, const Manager::TightInputsPlan& plan, DodiRerCoverController* planned,
                 int revealsAtStart, const TightLayoutAnswer& answer) {
  self.setTightInFlight(false);
  const bool askedAgain = self.tightLayoutRefreshPending;
  self.tightLayoutRefreshPending = false;

  const auto layoutAgainOrRetry = [&self, askedAgain] {
    if (askedAgain) {
      self.refreshTightLayout(false, __LINE__);
    } else {
      self.scheduleTightLayoutRefreshRetry();
    }
  };

  if (!answer) {
    layoutAgainOrRetry();
    return;
  }

  const bool sameCover = planned && self.cover.get() == planned;
  const bool stillHidden = self.collapsed && self.revealCount == revealsAtStart;
  if (stillHidden && sameCover && self.packedLayoutShowing()) {
    self.drawnIcons().adopt(plan.routes, plan.band);
    self.pendingTightFenceChanges.reset();
    if (!shieldStep(self) && self.shieldWatch().retryCanHelp()) {
      layoutAgainOrRetry();
      return;
    }
    self.tightLayoutRefreshRetries = 0;
    self.noteCovered(*answer);
    self.publishDrawnAnchors(*answer);
    if (self.cover->lastPresentSawWidthChange()) self.scheduleSettledReplan();
    if (askedAgain) {
      self.refreshTightLayout(false, __LINE__);
    } else {
      self.refreshPendingTightPixelsIfReady();
    }
    return;
  }

  if (!sameCover) return;
  self.cover->hidePrimaryPanelPreservingOverflowShield();
  self.drawnIcons().forget();
  // A hide after the reveal could not photograph while this re-plan did, so it put the plain
  // cover up, and the stale packed picture replaced it: put the plain cover back.
  if (!self.collapsed) return;
  if (const auto inputs = self.coverPlanInputs()) (void)self.cover->show(*inputs);
}

}  // namespace

void DodiRerManagerController::foreignGlyphChanged(const std::string& bundleID, bool layoutChanged) {
  if (!DodiRerAnchorBroadcast::last().contains(bundleID)) {
    menuBarLog().notice("Tarnfold: glyph change from " + bundleID + " ignored - not a glyph we draw");
    return;
  }
  const platform::Date now = platform::Clock::now();
  menuBarLog().notice("Tarnfold: glyph change from " + bundleID + " layout=" + (layoutChanged ? "1" : "0"));

  if (barAwayOnOtherScreen()) {
    // Redrawn from the bar our icons are on; a photograph under way misses this change.
    std::vector<std::string> keys;
    for (const auto& [key, route] : drawnIcons().routes()) {
      if (route.kind == TightRoute::Kind::foreign && route.bundleID == bundleID) keys.push_back(key);
    }
    std::ranges::sort(keys);
    for (const auto& key : keys) {
      awayForeignChanged.insert(key);
      if (awayForeignInFlight) awayForeignChangedDuringShot.insert(key);
    }
    DodiRerDiag::line("AWAY glyph change from " + bundleID + " - " + PrintedPayload::names(keys) +
                      " to redraw from the bar our icons are on");
  }

  if (layoutChanged) foreignGlyphPendingLayout.insert(bundleID);

  // Within a second of the last refresh, fold this change into one timer. A clock that moved
  // back (now before the last refresh) runs at once rather than waiting on a stale time.
  if (lastForeignGlyphRefreshAt && now >= *lastForeignGlyphRefreshAt &&
      now < *lastForeignGlyphRefreshAt + kForeignGlyphThrottle) {
    if (!foreignGlyphRefreshTimer) {
      const platform::TimeInterval wait = std::max(0.0, *lastForeignGlyphRefreshAt + kForeignGlyphThrottle - now);
      foreignGlyphRefreshTimer = platform::Timer::scheduled(
          wait, false, platform::RunLoopMode::common, weakly([](Manager& self, platform::Timer&) {
            self.foreignGlyphRefreshTimer.reset();
            self.runForeignGlyphRefresh(platform::Clock::now());
          }));
    }
    return;
  }
  if (foreignGlyphRefreshTimer) {
    foreignGlyphRefreshTimer->invalidate();
    foreignGlyphRefreshTimer.reset();
  }
  runForeignGlyphRefresh(now);
}

void DodiRerManagerController::lookForDesktopRevealSoon() {
  // Only the shield has to follow a desktop reveal this quickly.
  if (!shieldWatch().watching()) return;
  for (const platform::TimeInterval delay : kDesktopRevealLooks) {
    platform::MainQueue::asyncAfter(delay, weakly([](Manager& self) {
      if (self.isTornDown || !self.cover) return;
      self.shieldWatch().followDesktopReveal(*self.cover);
    }));
  }
}

void DodiRerManagerController::refreshTightPixels(bool retry, int line) {
  if (!retry) {
    ++tightPixelRefreshRetryGeneration;
    tightPixelRefreshRetries = 0;
    tightPixelNoOwnIconsReplans = 0;
    if (cover) cover->noteBarChanged();
  }

  const bool sweepSettling = sweep && sweep->isSettling;
  if (sweepSettling || roomHeld() || tightInFlight()) {
    DodiRerDiag::line(std::string("HOLD refreshPixels queued - ") +
                      (sweepSettling || roomHeld() ? "the sweep is settling" : "a capture is in flight"));
    tightPixelRefreshPending = true;
    return;
  }

  if (barAwayOnOtherScreen()) {
    DodiRerDiag::line("HOLD refreshPixels queued - our bar is on another screen");
    tightPixelRefreshPending = true;
    redrawOwnIconsWhileAway();
    redrawForeignIconsWhileAway(false, false);
    waitForBarToReturn();
    return;
  }

  if (!collapsed || !cover || !cover->shownRegion || !cover->tight) {
    DodiRerDiag::line("HOLD refreshPixels dropped - no tight cover");
    menuBarLog().notice("Tarnfold: pixels refresh refused - no tight cover to re-shoot");
    tightPixelRefreshPending = false;
    return;
  }

  if (coverWorkWaitsWhileLocked("refreshPixels")) {
    tightPixelRefreshPending = false;
    return;
  }

  if (ownIconsMovedSincePlan()) {
    DodiRerDiag::line("REPLAN refreshPixels - our own icons moved since the plan, reading the frames again");
    tightPixelRefreshPending = false;
    refreshTightLayout(false, line);
    return;
  }

  DodiRerDiag::line("WHY refreshPixels asked from line " + std::to_string(line) + (retry ? " (retry)" : ""));
  // This photograph serves a request queued before it; only one asked during it runs again.
  tightPixelRefreshPending = false;
  setTightInFlight(true);
  cover->refreshTightPixels(weakly([](Manager& self, TightLayoutAnswer answer) { pixelRefreshEnded(self, answer); }));
}

void DodiRerManagerController::refreshTightLayout(bool retry, int line) {
  if (!retry) {
    ++tightLayoutRefreshRetryGeneration;
    ++tightPixelRefreshRetryGeneration;
    tightLayoutRefreshRetries = 0;
    tightPixelRefreshRetries = 0;
    if (cover) cover->noteBarChanged();
  }

  if (tightLayoutWalking) {
    DodiRerDiag::line("HOLD refreshLayout queued - a layout walk is running");
    tightLayoutRefreshPending = true;
    return;
  }

  if (!tightLayoutRefreshTarget()) return;

  const platform::TimeInterval started = platform::Clock::uptime();
  tightLayoutWalking = true;
  platform::MainQueue::async(weakly([started, retry, line](Manager& self) {
    self.walkForPlan(self.weakly([started, retry, line](Manager& walked) {
      walked.tightLayoutWalking = false;
      const double ms = std::round((platform::Clock::uptime() - started) * 1e6) / 1e3;
      if (ms >= kSlowLayoutWalkMs) {
        DodiRerDiag::line("HOLD refreshLayout walk took " + std::to_string(static_cast<long long>(ms)) + " ms");
      }
      if (walked.isTornDown) return;
      // What blocked or dropped the request may have changed while the bar was read.
      if (DodiRerCoverController* target = walked.tightLayoutRefreshTarget()) {
        walked.replanTightLayout(*target, retry, line);
      }
    }));
  }));
}

void DodiRerManagerController::refreshTightBackdrop(int line) {
  const bool sweepSettling = sweep && sweep->isSettling;
  if (sweepSettling || roomHeld() || tightInFlight()) {
    tightBackdropRefreshPending = true;
    return;
  }
  if (barAwayOnOtherScreen()) {
    tightBackdropRefreshPending = true;
    waitForBarToReturn();
    return;
  }
  if (!collapsed || !packedLayoutShowing() || coverWorkWaitsWhileLocked("refreshBackdrop")) {
    tightBackdropRefreshPending = false;
    return;
  }
  DodiRerDiag::line("WHY refreshBackdrop asked from line " + std::to_string(line));
  tightBackdropRefreshPending = false;  // served by this photograph, as for the pixels
  setTightInFlight(true);
  cover->refreshTightBackdrop(weakly([](Manager& self, TightDoneAnswer answer) { backdropRefreshEnded(self, answer); }));
}

DodiRerCoverController* DodiRerManagerController::tightLayoutRefreshTarget() {
  const bool sweepSettling = sweep && sweep->isSettling;
  if (sweepSettling || roomHeld() || tightInFlight()) {
    DodiRerDiag::line(std::string("HOLD refreshLayout queued - ") +
                      (sweepSettling || roomHeld() ? "the sweep is settling" : "a capture is in flight"));
    tightLayoutRefreshPending = true;
    return nullptr;
  }
  if (barAwayOnOtherScreen()) {
    DodiRerDiag::line("HOLD refreshLayout queued - our bar is on another screen");
    tightLayoutRefreshPending = true;
    redrawOwnIconsWhileAway();
    redrawForeignIconsWhileAway(false, false);
    waitForBarToReturn();
    return nullptr;
  }
  if (collapsed && cover && cover->shownRegion) {
    if (coverWorkWaitsWhileLocked("refreshLayout")) {
      tightLayoutRefreshPending = false;
      return nullptr;
    }
    return cover.get();
  }
  tightLayoutRefreshPending = false;
  // Revealed: nothing to re-lay, but the arrow may want its shield again.
  if (!collapsed) freshShieldAttempt();
  return nullptr;
}

void DodiRerManagerController::replanTightLayout(DodiRerCoverController& target, bool retry, int line) {
  if (!target.shownRegion || !target.tight) {
    // A plain cover is re-shown over the bar as it now stands; it is never packed from here.
    const auto inputs = coverPlanInputs();
    if (!inputs) return;
    if (!target.show(*inputs).asRefused()) tightLayoutRefreshRetries = 0;
    return;
  }

  const auto plan = tightInputs();
  if (!plan) {
    DodiRerDiag::line("HOLD refreshLayout has no plan inputs - retry " + std::to_string(tightLayoutRefreshRetries + 1) +
                      " of 8");
    scheduleTightLayoutRefreshRetry();
    return;
  }
  if (DodiRerDiag::testSkips("redraw" + std::to_string(tightLayoutRefreshRetries))) {
    scheduleTightLayoutRefreshRetry();
    return;
  }

  // The new plan photographs the bar afresh: a queued repaint of the old one is moot.
  tightPixelRefreshPending = false;
  DodiRerDiag::line("WHY refreshLayout asked from line " + std::to_string(line) + (retry ? " (retry)" : ""));
  setTightInFlight(true);
  const platform::WeakRef<DodiRerCoverController> weakCover(&target);
  const int revealsAtStart = revealCount;
  target.showTight(plan->inputs, retry,
                   weakly([plan = *plan, weakCover, revealsAtStart](Manager& self, TightLayoutAnswer answer) {
                     replanEnded(self, plan, weakCover.get(), revealsAtStart, answer);
                   }));
}

namespace {

// One delayed retry of a refresh kind: the wait of its count, then the retry while the
// generation stands and the packed cover still shows; past the last wait the kind gives up.
void scheduleRefreshRetry(Manager& self, const char* kind, int& retries, int Manager::*generation,
                          void (Manager::*refresh)(bool, int)) {
  if (!self.collapsed || !self.packedLayoutShowing() || retries >= kMostRefreshRetries) {
    DodiRerDiag::line(std::string("HOLD ") + kind + " gave up after " + std::to_string(retries) +
                      " retries - the picture stays as it is");
    return;
  }
  const platform::TimeInterval wait = Manager::ownIconRedrawRetryDelays[retries];
  ++retries;
  platform::MainQueue::asyncAfter(wait, self.weakly([generation, refresh, at = self.*generation](Manager& later) {
    if (later.*generation != at) return;
    if (!later.collapsed || !later.packedLayoutShowing()) return;
    (later.*refresh)(true, __LINE__);
  }));
}

}  // namespace

void DodiRerManagerController::scheduleTightPixelRefreshRetry() {
  scheduleRefreshRetry(*this, "refreshPixels", tightPixelRefreshRetries, &Manager::tightPixelRefreshRetryGeneration,
                       &Manager::refreshTightPixels);
}

void DodiRerManagerController::scheduleTightLayoutRefreshRetry() {
  scheduleRefreshRetry(*this, "refreshLayout", tightLayoutRefreshRetries, &Manager::tightLayoutRefreshRetryGeneration,
                       &Manager::refreshTightLayout);
}

void DodiRerManagerController::refreshPendingTightPixelsIfReady() {
  if (!tightPixelRefreshPending || !collapsed || !packedLayoutShowing()) return;
  tightPixelRefreshPending = false;
  refreshTightPixels(false, __LINE__);
}

void DodiRerManagerController::scheduleSettledReplan() {
  if (settledReplanWork) settledReplanWork->cancel();
  settledReplanWork = platform::MainQueue::asyncAfter(kSettledReplanDelay, weakly([](Manager& self) {
    self.settledReplanWork.reset();
    if (!self.collapsed || !self.packedLayoutShowing()) return;
    DodiRerDiag::line("REPLAN settled - the bar was moving, reading it again");
    self.refreshTightLayout(false, __LINE__);
  }));
}
