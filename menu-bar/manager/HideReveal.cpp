// Hiding and revealing other applications' icons: the separator below 27, the covers on 27,
// the retries after a refused hide, the user's entry points and the notices.

#include "menu-bar/manager/HideReveal.h"

#include "app/DodiRerDiag.h"
#include "menu-bar/census/DodiRerBarGeometry.h"
#include "platform/Clock.h"
#include "platform/MainQueue.h"
#include "platform/Screen.h"
#include "platform/ScreenCapture.h"
#include "platform/Timer.h"

#include <utility>

namespace {

constexpr platform::TimeInterval kHideRetryDelay = 5;
constexpr platform::TimeInterval kRevealLiftDelay = 0.3;
constexpr platform::TimeInterval kRecollapseDelay = 0.8;
constexpr platform::TimeInterval kPileBarAfterShowAll = 1.0;
constexpr int kMostHideRetries = 2;  // a count above this stops retrying
constexpr double kOwnIconMargin = 2;
constexpr platform::TimeInterval kOwnIconPostCheckDelay = 0.6;
constexpr platform::TimeInterval kListStepDelay = 0.4;

std::vector<DodiRerCoverItems::KeyedMid> keyedMids(const std::vector<DodiRerBarItem>& items) {
  std::vector<DodiRerCoverItems::KeyedMid> mids;
  mids.reserve(items.size());
  for (const auto& item : items) mids.push_back({item.key, item.frame.midX()});
  return mids;
}

void callBack(const std::function<void(bool)>& completion, bool hidden) {
  if (completion) completion(hidden);
}

// A callback that runs `body` on the hide while it lives.
template <class Body>
auto weakly(HideReveal& hide, Body body) {
  return [weak = platform::WeakRef<HideReveal>(&hide), body](auto&&... args) {
    if (auto* self = weak.get()) body(*self, std::forward<decltype(args)>(args)...);
  };
}

}  // namespace

HideReveal::HideReveal(Needs needs) : needs_(std::move(needs)) {}

HideReveal::~HideReveal() = default;

void HideReveal::packedHideFollowUp(bool wentUp, bool revalidating, bool manualHide, int revealsAtStart,
                                    const std::function<void(bool)>& completion) {
  needs_.setTightInFlight(false);
  if (needs_.tornDown) return;
  if (collapsed_) {
    callBack(completion, true);
    return;
  }
  if (revealCount_ != revealsAtStart) {
    // The user revealed the bar while the photograph was taken: that reveal wins.
    if (wentUp) needs_.lowerCoverAndForgetClicks();
    DodiRerDiag::line("HIDE dropped - the bar was revealed while the packed cover was being made");
    callBack(completion, false);
    return;
  }
  if (wentUp) {
    collapsed_ = true;
    if (needs_.onHideApplied) needs_.onHideApplied();
    if (collapsed_) needs_.hidePileBar("a hide went up");
    const bool away = needs_.barAwayOnOtherScreen();
    needs_.setPlannedAway(away);
    if (away) needs_.waitForBarToReturn();
    scheduleOwnIconPostCheck(revalidating);
    needs_.startSweepIfTight();
    needs_.runQueuedTightRefresh();
    callBack(completion, collapsed_);
    return;
  }
  if (needs_.barAwayOnOtherScreen() && !needs_.launchAwayTry()) {
    DodiRerDiag::line("HIDE waits - refused while our icons are on another screen's bar; hides when they return");
    unhiddenByRefusal_ = true;
    needs_.waitForBarToReturn();
    needs_.coverHiddenIconsWhileHideWaits();
    callBack(completion, collapsed_);
    return;
  }
  if (retryHideOnStaleFrames(revalidating, manualHide)) {
    // The retry answers a manual hide, so its caller hears the final outcome once.
    if (manualHide) {
      manualHideCompletion_ = completion;
    } else {
      callBack(completion, collapsed_);
    }
    return;
  }
  if (!needs_.launchAwayTry()) collapseWithFill(revalidating);
  callBack(completion, collapsed_);
}

void HideReveal::collapse(bool revalidating, bool manualHide, std::function<void(bool)> completion) {
  if (needs_.tornDown) return;
  if (collapsed_) {
    callBack(completion, true);
    return;
  }
  if (revealDropPending_) {
    callBack(completion, false);
    return;
  }

  if (!needs_.mac27()) {
    if (!(needs_.safeToCollapse && needs_.safeToCollapse())) {
      if (!revalidating && needs_.onPlacementUnsafe) needs_.onPlacementUnsafe();
      callBack(completion, false);
      return;
    }
    needs_.setSeparatorWidened(true);
    collapsed_ = true;
    if (needs_.onHideApplied) needs_.onHideApplied();
    if (collapsed_) needs_.hidePileBar("a hide went up");
    scheduleOwnIconPostCheck(revalidating);
    callBack(completion, true);
    return;
  }

  needs_.cancelShieldAttempts();
  if (!platform::ScreenCapture::preflightAccess()) {
    collapseWithFill(revalidating);
    callBack(completion, collapsed_);
    return;
  }
  if (needs_.packedWanted() && !needs_.tightInFlight()) {
    needs_.setTightInFlight(true);
    const int revealsAtStart = revealCount_;
    needs_.collapseTight(
        weakly(*this, [revalidating, manualHide, revealsAtStart, completion](HideReveal& self, bool wentUp) {
          self.packedHideFollowUp(wentUp, revalidating, manualHide, revealsAtStart, completion);
        }));
    return;
  }
  collapseWithFill(revalidating);
  callBack(completion, collapsed_);
}

bool HideReveal::retryHideOnStaleFrames(bool revalidating, bool manualHide) {
  if (!(retries_.lastHideAttemptGap() && retries_.lastHideAttemptGap()->framesDisagreed())) return false;
  if (retries_.fallbackRetries() > kMostHideRetries) return false;
  retries_.noteRetry();
  DodiRerDiag::line("WHY hide waits - frames disagree with the photo, retry " +
                    std::to_string(retries_.fallbackRetries()) + " in 5 s");
  retries_.dropRetryTimer();
  retries_.keepRetryTimer(platform::Timer::scheduled(
      kHideRetryDelay, false, platform::RunLoopMode::common,
      weakly(*this, [revalidating, manualHide](HideReveal& self, platform::Timer&) {
        if (self.needs_.tornDown) return;
        std::function<void(bool)> completion;
        if (manualHide) {
          if (self.collapsed_) return;
          completion = self.manualHideCompletion_;
        } else if (!self.needs_.hideArmed() || self.collapsed_) {
          return;
        }
        self.manualHideCompletion_ = nullptr;
        self.collapse(revalidating, manualHide, std::move(completion));
      })));
  return true;
}

void HideReveal::collapseWithFill(bool revalidating) {
  const std::optional<CoverPlanInputs> inputs = collapsed_ ? std::nullopt : coverPlanInputs();
  if (!inputs) {
    DodiRerDiag::line(std::string("FILL no inputs  collapsed ") + (collapsed_ ? "true" : "false"));
    return;
  }
  const CoverShowResult result = needs_.showCover(*inputs);
  if (const CoverRefusal* refusal = result.asRefused()) {
    if (!revalidating) {
      // Without a notch only a photograph can hide the icons, and that needs the grant.
      const bool photoWouldHaveHidden = !inputs->notchRightEdge && !platform::ScreenCapture::preflightAccess();
      emitNotice(photoWouldHaveHidden ? HideNotice::photoHideNeedsGrant() : HideNotice::coverRefused(*refusal));
    }
    needs_.freshShieldAttempt();
    return;
  }

  const CoverRegion region = *result.asShown();
  collapsed_ = true;
  if (needs_.onHideApplied) needs_.onHideApplied();
  if (collapsed_) needs_.hidePileBar("a hide went up");
  const std::vector<DodiRerBarItem>& items = needs_.barItems();
  std::vector<DodiRerCoverItems::KeyedMid> mids;
  mids.reserve(items.size());
  for (const DodiRerBarItem& item : items) mids.push_back({item.key, item.frame.midX()});
  needs_.noteCovered(DodiRerCoverItems::coveredItemKeys(region, mids));
  scheduleOwnIconPostCheck(revalidating);
  // The plain cover only stands in until a packed one succeeds.
  if (needs_.mac27() && platform::ScreenCapture::preflightAccess() && needs_.packedWanted()) {
    scheduleTightFallbackRetry();
  }
}

std::optional<CoverPlanInputs> HideReveal::coverPlanInputs() const {
  const auto screens = platform::Screens::all();
  const auto screen = screens.empty() ? platform::Screens::main() : std::optional<platform::Screen>(screens.front());
  if (!screen) return std::nullopt;
  CoverPlanInputs inputs;
  inputs.screen = *screen;
  if (inputs.screen.safeAreaTopInset > 0 && inputs.screen.notchRightEdge) {
    inputs.notchRightEdge = *inputs.screen.notchRightEdge;
  }
  for (const auto& essential : DodiRerBarGeometry::dodiRerAgentGeometry().essentials) {
    inputs.essentials.push_back({essential.name, essential.midX});
  }
  inputs.frontmostMenusMaxX = needs_.frontmostMenusMaxX();
  for (const DodiRerCoverItems::OwnIcon& icon : needs_.ownIcons()) inputs.ownIconMinXs.push_back(icon.minX);
  return inputs;
}

void HideReveal::scheduleTightFallbackRetry() {
  retries_.dropRetryTimer();
  if (!needs_.mac27() || !platform::ScreenCapture::preflightAccess() || !needs_.packedWanted()) return;
  if (retries_.fallbackRetries() > kMostHideRetries) {
    if (needs_.coverWorkWaitsWhileLocked("tight retry")) return;
    if (retries_.lastTightGap()) emitNotice(HideNotice::tightRefused(*retries_.lastTightGap()));
    return;
  }
  retries_.keepRetryTimer(platform::Timer::scheduled(kHideRetryDelay, false, platform::RunLoopMode::common,
                                                    weakly(*this, [](HideReveal& self, platform::Timer&) {
                                                      if (self.needs_.tornDown) return;
                                                      self.needs_.replanWithPackedRetry(__FILE__, __LINE__);
                                                    })));
}

bool HideReveal::hideEatsOwnIcons() const {
  if (!needs_.mac27()) return needs_.ownIconsEaten && needs_.ownIconsEaten();
  const std::optional<CoverRegion> shown = needs_.coverShownRegion();
  if (!shown) return false;
  return !DodiRerCoverItems::coverEatsOwnIcons(*shown, needs_.ownIcons(), kOwnIconMargin).empty();
}

void HideReveal::reveal(int line) {
  const bool sweepMoving = needs_.mac27() && needs_.sweepMoving();
  if (!sweepMoving) DodiRerDiag::line("REVEAL called from line " + std::to_string(line));
  ++revealCount_;
  unhiddenByRefusal_ = false;
  needs_.forgetNothingLeft();
  retries_.forgetFallbackRetries();
  needs_.stopPackedRetries();
  retries_.dropRetryTimer();

  if (sweepMoving) {
    // The items come back out of the overflow first; the cover lifts once they are back.
    needs_.lowerSweep("reveal");
    collapsed_ = false;
    revealDropPending_ = true;
    const int generation = ++revealDropGeneration_;
    DodiRerDiag::line("REVEAL called from line " + std::to_string(line) + " - sweep down, cover lifts in 0.3 s");
    platform::MainQueue::asyncAfter(kRevealLiftDelay, weakly(*this, [generation](HideReveal& self) {
                                      if (self.revealDropGeneration_ != generation) return;
                                      self.revealDropPending_ = false;
                                      if (self.needs_.tornDown || self.collapsed_) return;
                                      self.finishReveal();
                                    }));
    return;
  }
  if (needs_.mac27()) {
    needs_.lowerCoverAndForgetClicks();
  } else {
    needs_.setSeparatorWidened(false);
  }
  collapsed_ = false;
  needs_.freshShieldAttempt();
}

void HideReveal::finishReveal() {
  needs_.lowerCoverAndForgetClicks();
  needs_.freshShieldAttempt();
}

void HideReveal::hideLeftOfSeparator() {
  DodiRerDiag::eventLine("Hide Icons Left Of");
  if (needs_.onHidePressed) needs_.onHidePressed();
  // The application arranges its own icons first and starts the hide itself.
  if (needs_.arrangeBeforeFirstHide && needs_.arrangeBeforeFirstHide()) return;
  needs_.readPileForHide("a hide was pressed", weakly(*this, [](HideReveal& self) { self.hideAfterPileRead(); }));
}

void HideReveal::showAllIcons() {
  DodiRerDiag::eventLine("Show All Icons");
  userRevealedAt_ = platform::Clock::now();
  reveal(__LINE__);
  needs_.disarm();
  needs_.applyHoverReveal();
  platform::MainQueue::asyncAfter(kPileBarAfterShowAll, weakly(*this, [](HideReveal& self) {
                                    if (self.needs_.tornDown) return;
                                    self.needs_.refreshPileBar("Show All Icons");
                                  }));
}

void HideReveal::toggleTuckFromHotKey() {
  if (collapsed_) {
    userRevealedAt_ = platform::Clock::now();
    reveal(__LINE__);
    needs_.armManualAutoHide();
    return;
  }
  if (!needs_.hideArmed()) return;
  needs_.dropManualAutoHide();
  collapse(true, false, nullptr);
}

void HideReveal::revalidateCollapse() {
  if (!collapsed_) return;
  reveal(__LINE__);
  platform::MainQueue::asyncAfter(kRecollapseDelay, weakly(*this, [](HideReveal& self) {
                                    if (self.needs_.tornDown) return;
                                    self.collapse(true, false, nullptr);
                                  }));
}

void HideReveal::reapplyHideUnhiddenByRefusal(const std::string& reason) {
  if (!needs_.mac27() || !needs_.hideArmed() || collapsed_ || !unhiddenByRefusal_) return;
  DodiRerDiag::line("REHIDE after " + reason + " - a refusal had un-hidden the bar");
  needs_.restoreHide();
}

void HideReveal::emitNotice(const HideNotice& notice) {
  ++noticesEmitted_;
  DodiRerDiag::line("NOTICE " + std::string(notice.kindName()));
  if (needs_.onHideNotice) needs_.onHideNotice(notice);
}

void HideReveal::scheduleOwnIconPostCheck(bool revalidating) {
  platform::MainQueue::asyncAfter(kOwnIconPostCheckDelay, weakly(*this, [revalidating](HideReveal& self) {
                                    if (self.needs_.tornDown || !self.collapsed_) return;
                                    if (self.needs_.packedLayoutShowing()) return;
                                    if (!self.hideEatsOwnIcons()) return;
                                    self.reveal(__LINE__);
                                    if (revalidating || self.needs_.barAwayOnOtherScreen()) return;
                                    // Hiding again would only swallow them again: the hide stays off.
                                    self.needs_.setArmed(false);
                                    if (self.needs_.mac27()) {
                                      self.emitNotice(HideNotice::coverRefused(CoverRefusal::ownFramesUnreadable()));
                                    } else if (self.needs_.onPlacementUnsafe) {
                                      self.needs_.onPlacementUnsafe();
                                    }
                                  }));
}

void HideReveal::hideAfterPileRead() {
  collapse(false, true, weakly(*this, [](HideReveal& self, bool hidden) {
             if (self.needs_.tornDown) return;
             self.needs_.setArmed(hidden);
             self.needs_.applyHoverReveal();
             if (!hidden) return;
             self.needs_.turnOnHotKey();
             platform::MainQueue::asyncAfter(kListStepDelay, weakly(self, [](HideReveal& later) {
                                               if (later.needs_.tornDown) return;
                                               later.listWhatTheHideCovered();
                                             }));
           }));
}

void HideReveal::listWhatTheHideCovered() {
  needs_.refreshCache();
  std::vector<std::string> keys;
  const bool mac27 = needs_.mac27();
  if (mac27 && needs_.packedLayoutShowing()) {
    keys = needs_.packedCoveredKeys();
  } else if (const auto shown = mac27 ? needs_.coverShownRegion() : std::nullopt) {
    keys = DodiRerCoverItems::coveredItemKeys(*shown, keyedMids(needs_.barItems()));
    needs_.noteCovered(keys);
  } else {
    for (const auto& item : needs_.barItems()) {
      if (item.hidden) keys.push_back(item.key);
    }
  }
  needs_.listHiddenKeys(keys);
}

std::function<void()> HideReveal::deferredRehide(bool revalidating) {
  return weakly(*this, [revalidating](HideReveal& self) {
    if (self.needs_.tornDown) return;
    self.collapse(revalidating, false, nullptr);
  });
}
