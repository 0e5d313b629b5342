// Makes the overflow watch and hands its entry points on; the reaction to screen changes.

#include "launch/AppDelegate.h"

#include "app/AppSettings.h"
#include "app/DodiRerDiag.h"
#include "app/FolderPromptPopover.h"
#include "launch/overflow/OverflowWatch.h"
#include "launch/own-icons/OwnIconRehome.h"
#include "menu-bar/capture/DodiRerCapture.h"
#include "menu-bar/cover/DodiRerCoverController.h"
#include "menu-bar/manager/DodiRerManagerController.h"
#include "menu-bar/manager/HideReveal.h"
#include "platform/Clock.h"
#include "platform/Defaults.h"
#include "platform/MainQueue.h"
#include "platform/Screen.h"
#include "platform/StatusButton.h"
#include "platform/Timer.h"
#include "platform/Window.h"

#include <optional>
#include <string>
#include <vector>

namespace {
// The cover is re-planned shortly after the screens change and once more when they settled.
constexpr platform::TimeInterval kCoverReplanDelay = 0.35;
constexpr platform::TimeInterval kCoverRehideDelay = 2.5;
constexpr double kCopyColourWatchSeconds = 20;

// A hidden bar's cover drifts off its bar when displays come and go: put it back.
void pinCoverIfHidden(DodiRerManagerController* manager) {
  if (!manager || !DodiRerManagerController::isMac27() || !manager->collapsed() || !manager->cover) return;
  manager->cover->pinToBar();
}

}  // namespace

std::unique_ptr<OverflowWatch> AppDelegate::makeOverflowWatch() {
  OverflowWatch::Needs needs{
      .ownedButtonFrames = [this] { return ownedButtonFrames(); },
      .hubExists = [this] { return dodiRerHub != nullptr; },
      .prompt = [this]() -> FolderPromptPopover& { return overflowPrompt(); },
      .scheduleRehomeCheck = [this](platform::TimeInterval after,
                                    bool readChevron) { scheduleRehomeCheck(after, readChevron); },
  };
  return std::make_unique<OverflowWatch>(std::move(needs));
}

void AppDelegate::startOverflowPolling() { overflowWatch_->startPolling(); }

void AppDelegate::scheduleOverflowCheck() { overflowWatch_->scheduleCheck(); }

void AppDelegate::checkDodiRerOverflow() { overflowWatch_->check(); }

void AppDelegate::suggestCollapseIfWarranted(const DodiRerOverflowStatus& status,
                                             const std::vector<OwnButtonFrame>& pairs, double notchRightEdge) {
  overflowWatch_->suggestCollapseIfWarranted(status, pairs, notchRightEdge);
}

void AppDelegate::screenParametersChanged() {
  const std::string signature = screenSignature();
  if (signature == lastScreenSignature) return;
  DodiRerDiag::line("SCREENS changed  " + signature);
  lastScreenSignature = signature;
  lastRealScreenChange = platform::Clock::now();
  DodiRerCapture::noteScreens();
  if (dodiRerManager) dodiRerManager->noteRealScreenChange();
  // The run's targets were measured on the screens that just went away.
  rehome_->screensChanged();
  if (!DodiRerDiag::testSkips("nopin")) {
    pinCoverIfHidden(dodiRerManager.get());
    // The system moves the bar once more after it announced the change.
    platform::MainQueue::async(weakly([](AppDelegate& self) { pinCoverIfHidden(self.dodiRerManager.get()); }));
  }
  if (!DodiRerDiag::testSkips("nooverflow")) scheduleOverflowCheck();
  if (!DodiRerDiag::testSkips("noreplan")) scheduleCoverReplan();
  if (dodiRerManager) dodiRerManager->quickColourLooksAfterScreenChange();
}

void AppDelegate::scheduleCoverReplan() {
  // A burst of screen changes gives one run of each, timed from the last change.
  if (coverReplanTimer) coverReplanTimer->invalidate();
  coverReplanTimer = platform::Timer::scheduled(kCoverReplanDelay, false, platform::RunLoopMode::defaultMode,
                                                weakly([](AppDelegate& self, platform::Timer&) {
                                                  DodiRerManagerController* manager = self.dodiRerManager.get();
                                                  if (!manager) return;
                                                  if (!DodiRerDiag::testSkips("nopin")) pinCoverIfHidden(manager);
                                                  manager->hideReveal().retries().forgetFallbackRetries();
                                                  manager->replanCoverIfShown(true, false, false, __FILE__, __LINE__);
                                                }));
  if (coverRehideTimer) coverRehideTimer->invalidate();
  coverRehideTimer = platform::Timer::scheduled(
      kCoverRehideDelay, false, platform::RunLoopMode::defaultMode, weakly([](AppDelegate& self, platform::Timer&) {
        DodiRerManagerController* manager = self.dodiRerManager.get();
        if (!manager) return;
        manager->reapplyHideUnhiddenByRefusal("screen change");
        manager->sweepScreensChanged();
        if (DodiRerManagerController::isMac27() && manager->collapsed() && manager->cover) {
          manager->cover->watchCopyColours(kCopyColourWatchSeconds);
        }
        manager->replanCoverIfShown(true, false, false, __FILE__, __LINE__);
      }));
}
