// The overflow poll, the collapse offer and the reaction to screen changes.

#include "app/launch/AppDelegate.h"

#include "app/AppSettings.h"
#include "app/DodiRerDiag.h"
#include "menu-bar/DodiRerCapture.h"
#include "menu-bar/DodiRerCoverController.h"
#include "menu-bar/DodiRerManagerController.h"
#include "platform/Clock.h"
#include "platform/Timer.h"

namespace {
// The cover is re-planned shortly after the screens change and once more when they settled.
constexpr platform::TimeInterval kCoverReplanDelay = 0.35;
// Counted from the screen change itself, not from the first replan, so it runs about 2.15 seconds
// after that one.
constexpr platform::TimeInterval kCoverRehideDelay = 2.5;
constexpr double kCopyColourWatchSeconds = 20;
}  // namespace

// Reacts once to each new screen set-up: it notes the change, tells the capture side and the
// manager, then sets the delayed replans. Without a manager the signature and time are still kept.
void AppDelegate::screenParametersChanged() {
  const std::string signature = screenSignature();
  if (signature == lastScreenSignature) return;
  DodiRerDiag::line("SCREENS changed  " + signature);
  lastScreenSignature = signature;
  lastRealScreenChange = platform::Clock::now();
  DodiRerCapture::noteScreens();
  // The manager learns of the change before the timers are set and before the colour looks, which
  // come last.
  if (dodiRerManager) dodiRerManager->noteRealScreenChange();
  neighbourCallsForTesting.push_back("screensChanged");
  if (!DodiRerDiag::testSkips("noreplan")) scheduleCoverReplan();
  if (dodiRerManager) dodiRerManager->quickColourLooksAfterScreenChange();
}

void AppDelegate::scheduleCoverReplan() {
  // A burst of screen changes gives one run of each, timed from the last change.
  if (coverReplanTimer) coverReplanTimer->invalidate();
  // A one-shot timer. The callback holds the delegate weakly, so a pending timer does not prolong
  // its life.
  coverReplanTimer = platform::Timer::scheduled(kCoverReplanDelay, false, platform::RunLoopMode::defaultMode,
                                                weakly([](AppDelegate& self, platform::Timer&) {
                                                  DodiRerManagerController* manager = self.dodiRerManager.get();
                                                  if (!manager) return;
                                                  manager->tightFallbackRetries = 0;
                                                  manager->replanCoverIfShown(true, false, false, __FILE__, __LINE__);
                                                }));
  // Both timers are cancelled separately, because the first may have fired already while the
  // second still waits, as when a new change comes one second after the last.
  if (coverRehideTimer) coverRehideTimer->invalidate();
  coverRehideTimer = platform::Timer::scheduled(
      kCoverRehideDelay, false, platform::RunLoopMode::defaultMode, weakly([](AppDelegate& self, platform::Timer&) {
        DodiRerManagerController* manager = self.dodiRerManager.get();
        if (!manager) return;
        manager->reapplyHideUnhiddenByRefusal("screen change");
        manager->sweepScreensChanged();
        if (DodiRerManagerController::isMac27() && manager->collapsed && manager->cover) {
          manager->cover->watchCopyColours(kCopyColourWatchSeconds);
        }
        // Planned a second time even if the early replan succeeded, since the hide and the sweep
        // above may have changed what the cover has to span.
        manager->replanCoverIfShown(true, false, false, __FILE__, __LINE__);
      }));
}

void AppDelegate::checkDodiRerOverflow() {
  // Once dismissed, the check stops before anything is recorded.
  if (AppSettings::shared().flag("settings.overflowNudgeDismissed", false)) return;
  neighbourCallsForTesting.push_back("checkDodiRerOverflow");
}

void AppDelegate::scheduleOverflowCheck() {}

void AppDelegate::suggestCollapseIfWarranted(const DodiRerOverflowStatus&, const std::vector<OwnButtonFrame>&, double) {}
