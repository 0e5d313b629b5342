// The small entry points the manager's observers call: another application's glyph changed,
// looks for a desktop reveal, refreshes of the packed cover's pixels and layout, and the sweep
// spacer's set-up.

#include "menu-bar/DodiRerManagerController.h"

#include "app/DodiRerDiag.h"
#include "menu-bar/DodiRerAnchorBroadcast.h"
#include "menu-bar/DodiRerBarGeometry.h"
#include "menu-bar/DodiRerCoverController.h"
#include "menu-bar/DodiRerSweep.h"
#include "platform/Clock.h"
#include "platform/MainQueue.h"
#include "platform/Screen.h"
#include "platform/SystemLog.h"
#include "platform/Timer.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using Manager = DodiRerManagerController;

// A foreign application's glyph changes redraw at most this often.
constexpr platform::TimeInterval kForeignGlyphThrottle = 1.0;
// After a click, the desktop may be revealed; look a few times while the reveal animates.
constexpr platform::TimeInterval kDesktopRevealLooks[] = {0.03, 0.1, 0.25};
// A layout walk this slow is worth a line.
constexpr double kSlowLayoutWalkMs = 300;

const platform::SystemLog& menuBarLog() {
  static const platform::SystemLog* shared = new platform::SystemLog(platform::kLogSubsystem, "menubar");
  return *shared;
}

// ["a", "b"]: keys quoted as a list, the way the log shows them everywhere.
std::string quotedList(const std::vector<std::string>& keys) {
  std::string text = "[";
  for (std::size_t index = 0; index < keys.size(); ++index) {
    if (index > 0) text += ", ";
    text += '"';
    for (const char c : keys[index]) {
      if (c == '"' || c == '\\') text += '\\';
      text += c;
    }
    text += '"';
  }
  return text + "]";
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
    for (const auto& [key, route] : tightRoutes) {
      if (route.kind == TightRoute::Kind::foreign && route.bundleID == bundleID) keys.push_back(key);
    }
    std::ranges::sort(keys);
    for (const auto& key : keys) {
      awayForeignChanged.insert(key);
      if (awayForeignInFlight) awayForeignChangedDuringShot.insert(key);
    }
    DodiRerDiag::line("AWAY glyph change from " + bundleID + " - " + quotedList(keys) +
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
  if (!overflowShieldTimer) return;
  for (const platform::TimeInterval delay : kDesktopRevealLooks) {
    platform::MainQueue::asyncAfter(delay, weakly([](Manager& self) {
      if (self.isTornDown || !self.cover) return;
      self.followDesktopReveal(*self.cover);
    }));
  }
}

void DodiRerManagerController::refreshTightPixels(bool retry, int line) {
  if (!retry) {
    ++tightPixelRefreshRetryGeneration;
    tightPixelRefreshRetries = 0;
    tightPixelNoOwnIconsReplans = 0;
    if (cover) ++cover->barChanges;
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
  setTightInFlight(true);
  // The cover cannot re-photograph a packed picture yet; the capture ends on the next turn so
  // that requests queued behind it are not held for good.
  platform::MainQueue::async(weakly([](Manager& self) { self.setTightInFlight(false); }));
}

void DodiRerManagerController::refreshTightLayout(bool retry, int /*line*/) {
  if (!retry) {
    ++tightLayoutRefreshRetryGeneration;
    ++tightPixelRefreshRetryGeneration;
    tightLayoutRefreshRetries = 0;
    tightPixelRefreshRetries = 0;
    if (cover) ++cover->barChanges;
  }

  if (tightLayoutWalking) {
    DodiRerDiag::line("HOLD refreshLayout queued - a layout walk is running");
    tightLayoutRefreshPending = true;
    return;
  }

  if (!tightLayoutRefreshTarget()) return;

  const platform::TimeInterval started = platform::Clock::uptime();
  tightLayoutWalking = true;
  // The re-lay from the fresh reading (with this call's retry and line) joins the walk once
  // the packed cover can be re-laid in place; until then the walk only renews the reading.
  platform::MainQueue::async(weakly([started](Manager& self) {
    self.walkForPlan(self.weakly([started](Manager& walked) {
      walked.tightLayoutWalking = false;
      const double ms = std::round((platform::Clock::uptime() - started) * 1e6) / 1e3;
      if (ms >= kSlowLayoutWalkMs) {
        DodiRerDiag::line("HOLD refreshLayout walk took " + std::to_string(static_cast<long long>(ms)) + " ms");
      }
    }));
  }));
}


void DodiRerManagerController::refreshTightBackdrop(int) {}
DodiRerCoverController* DodiRerManagerController::tightLayoutRefreshTarget() { return nullptr; }
void DodiRerManagerController::replanTightLayout(DodiRerCoverController&, bool, int) {}
void DodiRerManagerController::scheduleTightPixelRefreshRetry() {}
void DodiRerManagerController::scheduleTightLayoutRefreshRetry() {}
void DodiRerManagerController::refreshPendingTightPixelsIfReady() {}
void DodiRerManagerController::scheduleSettledReplan() {}
