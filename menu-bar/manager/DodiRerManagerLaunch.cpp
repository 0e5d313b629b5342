// Bringing back, once the bar is ready, a hide that is armed but off: at launch, after a locked
// screen or a refusal, and when our icons come back from another display's bar.

#include "menu-bar/manager/DodiRerManagerController.h"

#include "app/AppSettings.h"
#include "app/DodiRerDiag.h"
#include "menu-bar/away/AwayWait.h"
#include "menu-bar/census/DodiRerBarGeometry.h"
#include "menu-bar/manager/LockWait.h"
#include "menu-bar/pile/PileReading.h"
#include "platform/MainQueue.h"
#include "platform/ScreenCapture.h"
#include "platform/StatusButton.h"
#include "platform/Window.h"

#include <fmt/format.h>

#include <algorithm>

namespace {

constexpr platform::TimeInterval kPlacementWait = 0.5;
constexpr int kPlacementWaits = 30;
constexpr int kAttempts = 6;
constexpr platform::TimeInterval kAttemptGap = 0.8;
constexpr platform::TimeInterval kLateRetryDelay = 30;
constexpr double kLeftEdgeTolerance = 0.5;
constexpr double kStackedOverlap = 2;

const char* boolText(bool value) { return value ? "true" : "false"; }

// Whether a hide now would take the packed cover, as the attempt line reports it.
bool tightWanted() {
  if (!DodiRerManagerController::isMac27() || !platform::ScreenCapture::preflightAccess()) return false;
  return AppSettings::shared().flag(DodiRerManagerController::kTightSpacingKey, false) ||
         !DodiRerBarGeometry::coverScreenHasNotch();
}

}  // namespace

void DodiRerManagerController::restoreCollapseAtLaunch(int attempt, int placementWait) {
  if (isTornDown) return;
  const bool freshStart = attempt == 0 && placementWait == 0;
  if (freshStart && launchRestoreRunning) return;
  if (!hideArmed() || collapsed) {
    launchRestoreRunning = false;
    return;
  }
  if (DodiRerBarGeometry::screenIsLocked()) {
    if (!lockWait().hideWaitsForUnlock()) DodiRerDiag::line("LAUNCH re-hide waits - the screen is locked");
    lockWait().holdHideForUnlock();
    launchRestoreRunning = false;
    return;
  }

  const auto unplaced = ownIconsUnplaced();
  if (unplaced && placementWait < kPlacementWaits) {
    if (placementWait == 0) DodiRerDiag::line("LAUNCH re-hide waits - our icons are not placed yet: " + *unplaced);
    launchRestoreRunning = true;
    platform::MainQueue::asyncAfter(kPlacementWait, weakly([attempt, placementWait](DodiRerManagerController& self) {
                                      self.restoreCollapseAtLaunch(attempt, placementWait + 1);
                                    }));
    return;
  }
  if (placementWait >= 1) {
    DodiRerDiag::line(fmt::format("LAUNCH our icons placed after {:.1f} s", placementWait * kPlacementWait));
  }

  if (barAwayOnOtherScreen()) {
    if (attempt >= 1) {
      DodiRerDiag::line("LAUNCH re-hide waits - our icons are on another screen's bar");
      launchRestoreWaiting = true;
      launchRestoreRunning = false;
      waitForBarToReturn();
      awayWait().coverHiddenIconsWhileHideWaits();
      return;
    }
    DodiRerDiag::line("LAUNCH re-hide while our icons are on another screen's bar - planning there");
    launchRestoreRunning = true;
    awayWait().setLaunchAwayTry(true);
    collapse(true, false, weakly([](DodiRerManagerController& self, bool hidden) {
               self.awayWait().setLaunchAwayTry(false);
               if (hidden || !hideArmed()) {
                 self.launchRestoreRunning = false;
                 return;
               }
               self.restoreCollapseAtLaunch(1, 0);
             }));
    return;
  }

  launchRestoreRunning = true;
  if (isMac27() && attempt == 0 && !pileReading().readThisRun()) {
    pileReading().markReadThisRun();
    readApplePile("before the launch's hide", false, false, weakly([placementWait](DodiRerManagerController& self) {
                    self.launchRestoreRunning = false;
                    self.restoreCollapseAtLaunch(0, placementWait);
                  }));
    return;
  }

  DodiRerDiag::line(fmt::format("LAUNCH re-hide attempt {}  tightWanted {}  inFlight {}  revealDropPending {}",
                                attempt + 1, boolText(tightWanted()), boolText(tightInFlight()),
                                boolText(revealDropPending)));
  if (attempt == 0) launchRestoreNoticeBaseline = noticesEmitted;
  const bool revalidating = attempt < kAttempts - 1;
  collapse(revalidating, false, weakly([attempt](DodiRerManagerController& self, bool hidden) {
             if (hidden || !hideArmed()) {
               self.launchRestoreRunning = false;
               return;
             }
             if (attempt < kAttempts - 1) {
               platform::MainQueue::asyncAfter(kAttemptGap, self.weakly([attempt](DodiRerManagerController& again) {
                                                 again.restoreCollapseAtLaunch(attempt + 1, 0);
                                               }));
               return;
             }
             self.launchRestoreRunning = false;
             self.unhiddenByRefusal = true;
             if (!self.launchLateRetryDone) {
               self.launchLateRetryDone = true;
               platform::MainQueue::asyncAfter(kLateRetryDelay, self.weakly([](DodiRerManagerController& later) {
                                                 later.reapplyHideUnhiddenByRefusal("a launch that gave up, 30 s later");
                                               }));
             }
             if (self.noticesEmitted == self.launchRestoreNoticeBaseline) {
               self.emitNotice(HideNotice::launchRestoreGaveUp(kAttempts));
             }
           }));
}

std::optional<std::string> DodiRerManagerController::ownIconsUnplaced() const {
  const std::vector<OwnIconButton> buttons = coverOwnIconButtons ? coverOwnIconButtons() : std::vector<OwnIconButton>{};
  std::vector<std::string> pieces;
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    const OwnIconButton& entry = buttons[i];
    const platform::Window* window = entry.button ? entry.button->window() : nullptr;
    if (const auto screen = window ? window->screen() : std::nullopt) {
      if (entry.frame.minX() <= screen->frame.minX() + kLeftEdgeTolerance) {
        pieces.push_back(entry.label + " at the screen's left edge");
      }
    }
    for (std::size_t j = i + 1; j < buttons.size(); ++j) {
      const OwnIconButton& other = buttons[j];
      if (other.button == entry.button) continue;
      const double overlap = std::min(entry.frame.maxX(), other.frame.maxX()) - std::max(entry.frame.minX(), other.frame.minX());
      if (overlap > kStackedOverlap) pieces.push_back(entry.label + " on " + other.label);
    }
  }
  if (pieces.empty()) return std::nullopt;
  std::string text = pieces.front();
  for (std::size_t i = 1; i < pieces.size(); ++i) text += ", " + pieces[i];
  return text;
}
