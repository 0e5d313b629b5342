// The overflow poll, the collapse offer and the reaction to screen changes.

#include "launch/AppDelegate.h"

#include "app/AppSettings.h"
#include "app/DodiRerDiag.h"
#include "app/FolderPromptPopover.h"
#include "launch/OverflowOfferLogic.h"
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
constexpr const char* kNudgeDismissedKey = "settings.overflowNudgeDismissed";
// Our items move in small steps after a placement or a screen change: look once they settled.
constexpr platform::TimeInterval kOverflowCheckDelay = 0.35;
constexpr platform::TimeInterval kRehomeAfterOverflowCheck = 1.5;
// The cover is re-planned shortly after the screens change and once more when they settled.
constexpr platform::TimeInterval kCoverReplanDelay = 0.35;
constexpr platform::TimeInterval kCoverRehideDelay = 2.5;
constexpr double kCopyColourWatchSeconds = 20;

bool nudgeDismissed() { return AppSettings::shared().flag(kNudgeDismissedKey, false); }

// A hidden bar's cover drifts off its bar when displays come and go: put it back.
void pinCoverIfHidden(DodiRerManagerController* manager) {
  if (!manager || !DodiRerManagerController::isMac27() || !manager->collapsed() || !manager->cover) return;
  manager->cover->pinToBar();
}

// The screen our first button stands on, else the main screen.
std::optional<platform::Screen> screenOfFirstButton(const std::vector<AppDelegate::OwnButtonFrame>& pairs) {
  const platform::Window* window = pairs.empty() || !pairs.front().button ? nullptr : pairs.front().button->window();
  if (window) {
    if (auto screen = window->screen()) return screen;
  }
  return platform::Screens::main();
}
}  // namespace

void AppDelegate::scheduleOverflowCheck() {
  if (overflowCheckTimer) overflowCheckTimer->invalidate();
  overflowCheckTimer = platform::Timer::scheduled(kOverflowCheckDelay, false, platform::RunLoopMode::defaultMode,
                                                  weakly([](AppDelegate& self, platform::Timer&) {
                                                    self.checkDodiRerOverflow();
                                                    self.scheduleRehomeCheck(kRehomeAfterOverflowCheck, true);
                                                  }));
}

void AppDelegate::checkDodiRerOverflow() {
  if (nudgeDismissed()) return;
  overflowChecksForTesting += 1;
  const std::vector<OwnButtonFrame> pairs = ownedButtonFrames();
  const std::optional<platform::Screen> screen = screenOfFirstButton(pairs);
  const bool notched = screen && screen->safeAreaTopInset > 0;
  const double notchRightEdge = screen && screen->notchRightEdge ? *screen->notchRightEdge : 0;
  std::vector<double> midXs;
  for (const auto& pair : pairs) midXs.push_back(pair.frame.midX());
  const DodiRerOverflowStatus status = dodiRerOverflow(midXs, notched, notchRightEdge, 0);
  if (status.hiddenCount >= 1) suggestCollapseIfWarranted(status, pairs, notchRightEdge);
}

void AppDelegate::suggestCollapseIfWarranted(const DodiRerOverflowStatus& status,
                                             const std::vector<OwnButtonFrame>& pairs, double notchRightEdge) {
  if (didSuggestOverflow) return;
  const AppSettings& settings = AppSettings::shared();
  const auto launcher = [&settings](const char* enabledKey, const char* inHubKey) {
    return OverflowOfferLogic::Launcher{settings.flag(enabledKey, true), settings.flag(inHubKey, false)};
  };
  const std::vector<OverflowOfferLogic::Launcher> launchers = {
      launcher("settings.appsEnabled", "settings.appsInHub"),
      launcher("settings.foldersEnabled", "settings.foldersInHub"),
      launcher("settings.clipboardEnabled", "settings.clipboardInHub"),
      launcher("settings.notesEnabled", "settings.notesInHub"),
  };
  if (OverflowOfferLogic::iconsFoldingWouldFree(launchers, dodiRerHub != nullptr) <= 0) return;
  std::vector<platform::Rect> frames;
  for (const auto& pair : pairs) frames.push_back(pair.frame);
  const std::optional<std::size_t> anchor = OverflowOfferLogic::anchorIndex(frames, notchRightEdge);
  if (!anchor || !pairs[*anchor].button) return;

  // Asked once ever, whatever the answer: written before the user can answer.
  didSuggestOverflow = true;
  AppSettings::shared().store().set(kNudgeDismissedKey, platform::Value(true));
  if (overflowPollTimer) overflowPollTimer->invalidate();
  overflowPollTimer.reset();

  FolderPromptPopover::Prompt prompt;
  prompt.title = std::string(OverflowOfferLogic::kTitle);
  prompt.message = overflowSuggestionText(status.hiddenCount) + std::string(OverflowOfferLogic::kQuestion);
  prompt.editable = false;
  prompt.confirmTitle = std::string(OverflowOfferLogic::kConfirmButton);
  prompt.cancelTitle = std::string(OverflowOfferLogic::kCancelButton);
  prompt.confirmBringsAppForward = false;
  prompt.confirmHandler = weakly([](AppDelegate&) { AppSettings::shared().setLaunchersInHub(true); });
  overflowPrompt().present(prompt, *pairs[*anchor].button, std::nullopt, true);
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
  if (rehomeRunning) rehomeAbandoned = true;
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
