#include "launch/screens/ScreenChanges.h"

#include "app/DodiRerDiag.h"
#include "launch/own-icons/OwnIconLayoutLogic.h"
#include "menu-bar/capture/DodiRerCapture.h"
#include "menu-bar/cover/DodiRerCoverController.h"
#include "menu-bar/manager/DodiRerManagerController.h"
#include "menu-bar/manager/HideReveal.h"
#include "platform/Clock.h"
#include "platform/MainQueue.h"
#include "platform/Screen.h"
#include "platform/Timer.h"

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace {

// An activation this soon after a screen change waits for the screens to settle.
constexpr platform::TimeInterval kActivationSettle = 3;
// The retry is due exactly when the screens settle, yet the clock's sum can land a hair
// short of it; without this slack it would hold itself again and again.
constexpr platform::TimeInterval kActivationSettleSlack = 0.001;
// The cover is re-planned shortly after the screens change and once more when they settled.
constexpr platform::TimeInterval kCoverReplanDelay = 0.35;
constexpr platform::TimeInterval kCoverRehideDelay = 2.5;
constexpr double kCopyColourWatchSeconds = 20;

// A hidden bar's cover drifts off its bar when displays come and go: put it back.
void pinCoverIfHidden(DodiRerManagerController* manager) {
  if (!manager || !DodiRerManagerController::isMac27() || !manager->collapsed() || !manager->cover) return;
  manager->cover->pinToBar();
}

// A callback that runs `body` on the screen changes while they live.
template <class Body>
auto weakly(ScreenChanges& changes, Body body) {
  return [weak = platform::WeakRef<ScreenChanges>(&changes), body](auto&&... args) {
    if (auto* self = weak.get()) body(*self, std::forward<decltype(args)>(args)...);
  };
}

}  // namespace

ScreenChanges::ScreenChanges(Needs needs) : needs_(std::move(needs)), lastSignature_(signatureNow()) {}

ScreenChanges::~ScreenChanges() = default;

std::string ScreenChanges::signatureNow() {
  std::vector<OwnIconLayoutLogic::ScreenFacts> facts;
  for (const auto& screen : platform::Screens::all()) {
    facts.push_back({screen.number, screen.frame.minX(), screen.frame.minY(), screen.frame.width(),
                     screen.frame.height(), screen.backingScaleFactor, screen.safeAreaTopInset});
  }
  return OwnIconLayoutLogic::screenSignature(facts);
}

void ScreenChanges::screenParametersChanged() {
  const std::string signature = signatureNow();
  if (signature == lastSignature_) return;
  DodiRerDiag::line("SCREENS changed  " + signature);
  lastSignature_ = signature;
  lastRealChange_ = platform::Clock::now();
  DodiRerCapture::noteScreens();
  if (DodiRerManagerController* manager = needs_.manager()) manager->noteRealScreenChange();
  // The run's targets were measured on the screens that just went away.
  needs_.rehomeScreensChanged();
  if (!DodiRerDiag::testSkips("nopin")) {
    pinCoverIfHidden(needs_.manager());
    // The system moves the bar once more after it announced the change.
    platform::MainQueue::async(weakly(*this, [](ScreenChanges& self) { pinCoverIfHidden(self.needs_.manager()); }));
  }
  if (!DodiRerDiag::testSkips("nooverflow")) needs_.scheduleOverflowCheck();
  if (!DodiRerDiag::testSkips("noreplan")) scheduleCoverReplan();
  if (DodiRerManagerController* manager = needs_.manager()) manager->quickColourLooksAfterScreenChange();
}

void ScreenChanges::scheduleCoverReplan() {
  // A burst of screen changes gives one run of each, timed from the last change.
  if (coverReplanTimer_) coverReplanTimer_->invalidate();
  coverReplanTimer_ = platform::Timer::scheduled(kCoverReplanDelay, false, platform::RunLoopMode::defaultMode,
                                                weakly(*this, [](ScreenChanges& self, platform::Timer&) {
                                                  DodiRerManagerController* manager = self.needs_.manager();
                                                  if (!manager) return;
                                                  if (!DodiRerDiag::testSkips("nopin")) pinCoverIfHidden(manager);
                                                  manager->hideReveal().retries().forgetFallbackRetries();
                                                  manager->replanCoverIfShown(true, false, false, __FILE__, __LINE__);
                                                }));
  if (coverRehideTimer_) coverRehideTimer_->invalidate();
  coverRehideTimer_ = platform::Timer::scheduled(
      kCoverRehideDelay, false, platform::RunLoopMode::defaultMode, weakly(*this, [](ScreenChanges& self, platform::Timer&) {
        DodiRerManagerController* manager = self.needs_.manager();
        if (!manager) return;
        manager->reapplyHideUnhiddenByRefusal("screen change");
        manager->sweepScreensChanged();
        if (DodiRerManagerController::isMac27() && manager->collapsed() && manager->cover) {
          manager->cover->watchCopyColours(kCopyColourWatchSeconds);
        }
        manager->replanCoverIfShown(true, false, false, __FILE__, __LINE__);
      }));
}

void ScreenChanges::replanOnActivation() {
  const platform::TimeInterval elapsed = platform::Clock::now() - lastRealChange_;
  if (elapsed >= kActivationSettle - kActivationSettleSlack) {
    if (DodiRerManagerController* manager = needs_.manager()) {
      manager->replanCoverIfShown(false, true, false, __FILE__, __LINE__);
    }
    return;
  }
  if (activationReplanHeld_) return;
  activationReplanHeld_ = true;
  char seconds[32];
  std::snprintf(seconds, sizeof seconds, "%.1f", elapsed);
  DodiRerDiag::line(std::string("WHY app activation held until the screens settle (") + seconds +
                    " s after a screen change)");
  platform::MainQueue::asyncAfter(kActivationSettle - elapsed, weakly(*this, [](ScreenChanges& self) {
                                    self.activationReplanHeld_ = false;
                                    self.replanOnActivation();
                                  }));
}
