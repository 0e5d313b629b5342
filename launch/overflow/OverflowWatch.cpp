/*
 * Tests whether the notch hides some of our icons and, if folding the launchers would help, offers
 * it once. The poll and the delayed check both lead to check, which measures the buttons and
 * passes a positive hidden count to suggestCollapseIfWarranted. That method makes the offer only
 * if folding frees an icon and there is a button to hang it on. Making the offer stores the
 * dismissed key, which stops later checks in this run and in later ones.
 */
#include "launch/overflow/OverflowWatch.h"

#include "app/AppSettings.h"
#include "app/FolderPromptPopover.h"
#include "launch/overflow/OverflowOfferLogic.h"
#include "menu-bar/own-icons/DodiRerHubController.h"
#include "platform/Defaults.h"
#include "platform/Screen.h"
#include "platform/StatusButton.h"
#include "platform/Timer.h"
#include "platform/Window.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {
constexpr const char* kNudgeDismissedKey = "settings.overflowNudgeDismissed";
constexpr platform::TimeInterval kOverflowPollInterval = 3;
// At 3 seconds apart, 40 firings cover the first 120 seconds of polling.
constexpr int kOverflowPollFirings = 40;
// Our items move in small steps after a placement or a screen change: look once they settled.
constexpr platform::TimeInterval kOverflowCheckDelay = 0.35;
constexpr platform::TimeInterval kRehomeAfterOverflowCheck = 1.5;

bool nudgeDismissed() { return AppSettings::shared().flag(kNudgeDismissedKey, false); }

// A callback that runs `body` on the watch while it lives.
template <class Body>
auto weakly(OverflowWatch& watch, Body body) {
  return [weak = platform::WeakRef<OverflowWatch>(&watch), body](auto&&... args) {
    if (auto* self = weak.get()) body(*self, std::forward<decltype(args)>(args)...);
  };
}

// The screen our first button stands on, else the main screen.
std::optional<platform::Screen> screenOfFirstButton(const std::vector<OwnButtonFrame>& pairs) {
  // No buttons, a null first button and a button without a window all lead to the main screen.
  const platform::Window* window = pairs.empty() || !pairs.front().button ? nullptr : pairs.front().button->window();
  if (window) {
    if (auto screen = window->screen()) return screen;
  }
  return platform::Screens::main();
}
}  // namespace

OverflowWatch::OverflowWatch(Needs needs) : needs_(std::move(needs)) {}

OverflowWatch::~OverflowWatch() = default;

void OverflowWatch::startPolling() {
  if (AppSettings::shared().flag("settings.overflowNudgeDismissed", false)) return;
  // A second start replaces the running poll and counts its firings from zero.
  if (pollTimer_) pollTimer_->invalidate();
  pollTicks_ = 0;
  // The common run loop modes keep the poll firing while a menu is being tracked.
  pollTimer_ = platform::Timer::scheduled(
      kOverflowPollInterval, true, platform::RunLoopMode::common,
      [weak = platform::WeakRef<OverflowWatch>(this)](platform::Timer& timer) {
        OverflowWatch* self = weak.get();
        if (!self) {
          timer.invalidate();
          return;
        }
        // Counted before the test, so the fortieth firing still checks before the poll ends.
        self->pollTicks_ += 1;
        self->check();
        if (self->pollTicks_ >= kOverflowPollFirings) {
          timer.invalidate();
          self->pollTimer_.reset();
        }
      });
}

void OverflowWatch::stopPolling() {
  if (pollTimer_) pollTimer_->invalidate();
  pollTimer_.reset();
}

void OverflowWatch::scheduleCheck() {
  // Each call restarts the wait: calls at 0 and 0.2 s give a single check at about 0.55 s.
  if (checkTimer_) checkTimer_->invalidate();
  checkTimer_ = platform::Timer::scheduled(kOverflowCheckDelay, false, platform::RunLoopMode::defaultMode,
                                           weakly(*this, [](OverflowWatch& self, platform::Timer&) {
                                             self.check();
                                             // This look is asked for even when check returned at
                                             // once because the offer was dismissed.
                                             self.needs_.scheduleRehomeCheck(kRehomeAfterOverflowCheck, true);
                                           }));
}

void OverflowWatch::check() {
  if (nudgeDismissed()) return;
  checks_ += 1;
  const std::vector<OwnButtonFrame> pairs = needs_.ownedButtonFrames();
  const std::optional<platform::Screen> screen = screenOfFirstButton(pairs);
  // A top safe area inset above 0 is taken as the sign of a notch.
  const bool notched = screen && screen->safeAreaTopInset > 0;
  const double notchRightEdge = screen && screen->notchRightEdge ? *screen->notchRightEdge : 0;
  std::vector<double> midXs;
  // Only the middles go into the test, so an icon is judged by its centre and not by its edges.
  for (const auto& pair : pairs) midXs.push_back(pair.frame.midX());
  const DodiRerOverflowStatus status = dodiRerOverflow(midXs, notched, notchRightEdge, 0);
  if (status.hiddenCount >= 1) suggestCollapseIfWarranted(status, pairs, notchRightEdge);
}

void OverflowWatch::suggestCollapseIfWarranted(const DodiRerOverflowStatus& status,
                                               const std::vector<OwnButtonFrame>& pairs, double notchRightEdge) {
  // The stored key is tested in check, so this flag is what guards a direct call.
  if (didSuggest_) return;
  const AppSettings& settings = AppSettings::shared();
  const auto launcher = [&settings](const char* enabledKey, const char* inHubKey) {
    // With nothing stored, a launcher counts as enabled and standing apart from the hub.
    return OverflowOfferLogic::Launcher{settings.flag(enabledKey, true), settings.flag(inHubKey, false)};
  };
  const std::vector<OverflowOfferLogic::Launcher> launchers = {
      launcher("settings.appsEnabled", "settings.appsInHub"),
      launcher("settings.foldersEnabled", "settings.foldersInHub"),
      launcher("settings.clipboardEnabled", "settings.clipboardInHub"),
      launcher("settings.notesEnabled", "settings.notesInHub"),
  };
  // Leaving here stores nothing, so a later check can still make the offer once folding would free
  // an icon.
  if (OverflowOfferLogic::iconsFoldingWouldFree(launchers, needs_.hubExists()) <= 0) return;
  std::vector<platform::Rect> frames;
  // Frames keep the order of pairs, so the index found below is valid for both.
  for (const auto& pair : pairs) frames.push_back(pair.frame);
  const std::optional<std::size_t> anchor = OverflowOfferLogic::anchorIndex(frames, notchRightEdge);
  if (!anchor || !pairs[*anchor].button) return;

  // Asked once ever, whatever the answer: written before the user can answer.
  didSuggest_ = true;
  AppSettings::shared().store().set(kNudgeDismissedKey, platform::Value(true));
  stopPolling();

  FolderPromptPopover::Prompt prompt;
  prompt.title = std::string(OverflowOfferLogic::kTitle);
  prompt.message = overflowSuggestionText(status.hiddenCount) + std::string(OverflowOfferLogic::kQuestion);
  prompt.editable = false;
  prompt.confirmTitle = std::string(OverflowOfferLogic::kConfirmButton);
  prompt.cancelTitle = std::string(OverflowOfferLogic::kCancelButton);
  prompt.confirmBringsAppForward = false;
  // Weak, so a confirm that arrives after the watch is gone changes no setting.
  prompt.confirmHandler = weakly(*this, [](OverflowWatch&) { AppSettings::shared().setLaunchersInHub(true); });
  needs_.prompt().present(prompt, *pairs[*anchor].button, std::nullopt, true);
}
