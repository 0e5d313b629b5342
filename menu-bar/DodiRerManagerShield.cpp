// The shield over the system's overflow arrow: when it is tried, on which display, how often
// it is retried, when the attempt gives up, and the watch that keeps it over the arrow.

#include "menu-bar/DodiRerManagerController.h"

#include "app/DodiRerDiag.h"
#include "menu-bar/DodiRerBarGeometry.h"
#include "menu-bar/DodiRerCoverController.h"
#include "platform/Clock.h"
#include "platform/MainQueue.h"
#include "platform/ScreenCapture.h"
#include "platform/StatusButton.h"
#include "platform/StatusItem.h"
#include "platform/Timer.h"
#include "platform/Window.h"
#include "platform/Workspace.h"

namespace {

constexpr platform::TimeInterval kRetryDelay = 0.25;
constexpr int kLastAttempt = 7;  // attempts 0 to 7: eight tries
constexpr int kTries = kLastAttempt + 1;
constexpr platform::TimeInterval kPileBarDelay = 0.5;
constexpr platform::TimeInterval kWatchInterval = 0.5;
constexpr platform::TimeInterval kAbsentSpan = 0.4;
// Clock readings are sums of doubles; a span of 0.4 may come out a hair short.
constexpr platform::TimeInterval kClockSlack = 1e-6;
constexpr platform::TimeInterval kSoonTicks[] = {0.1, 0.2, 0.35};

std::optional<platform::Screen> firstScreen() {
  const auto screens = platform::Screens::all();
  if (screens.empty()) return std::nullopt;
  return screens.front();
}

}  // namespace

void DodiRerManagerController::attemptOverflowShield(int generation, int attempt) {
  if (generation != overflowShieldRetryGeneration) return;  // a newer attempt took over
  if (!isMac27() || collapsed) return;

  std::optional<platform::Screen> screen;
  if (barAwayOnOtherScreen()) {
    waitForBarToReturn();
    if (cover && cover->overflowShieldFrame) return;  // keep the shield that is up
    platform::StatusButton* chevron = controlItem ? controlItem->button() : nullptr;
    platform::Window* window = chevron ? chevron->window() : nullptr;
    screen = window ? window->screen() : std::nullopt;
    if (!screen) return;
    revealShieldAwayBar = screen;
  } else {
    revealShieldAwayBar.reset();
    screen = firstScreen();
    if (!screen) return;
  }

  if (platform::Workspace::accessibilityDisplayShouldReduceTransparency() ||
      platform::Workspace::accessibilityDisplayShouldIncreaseContrast()) {
    if (cover) cover->hideOverflowShield();
    return;
  }

  const auto overflowFrame = DodiRerBarGeometry::dodiRerAgentGeometry().overflowFrame;
  DodiRerCoverController& shieldCover = ensureCover();
  if (shieldCover.showOverflowShield(overflowFrame, *screen, true)) {
    startOverflowShieldWatch();
    platform::MainQueue::asyncAfter(kPileBarDelay, weakly([](DodiRerManagerController& self) {
                                      self.refreshPileBar("Apple's arrow covered", true);
                                    }));
    return;
  }

  // A backdrop photo is not a try: the same attempt runs again once it is taken.
  if (shieldCover.needsShieldBackdrop(overflowFrame) && !shieldBackdropInFlight) {
    shieldBackdropInFlight = true;
    const DodiRerCoverController* asked = &shieldCover;
    shieldCover.refreshShieldBackdrop(
        *screen, weakly([asked, generation, attempt](DodiRerManagerController& self, bool taken) {
          self.shieldBackdropInFlight = false;
          if (taken && self.cover.get() == asked) self.attemptOverflowShield(generation, attempt);
        }));
    return;
  }

  if (attempt < kLastAttempt) {
    platform::MainQueue::asyncAfter(kRetryDelay, weakly([generation, attempt](DodiRerManagerController& self) {
                                      self.attemptOverflowShield(generation, attempt + 1);
                                    }));
    return;
  }

  const bool granted = platform::ScreenCapture::preflightAccess();
  if (overflowFrame) {
    DodiRerDiag::line("SHIELD gave up after " + std::to_string(kTries) + " tries: " + shieldCover.lastShieldRefusal);
    emitNotice(granted ? HideNotice::overflowShieldGaveUp(kTries) : HideNotice::overflowShieldNeedsGrant());
    return;
  }
  shieldCover.hideOverflowShield();
  DodiRerDiag::line("SHIELD none: Apple's chevron has no frame after " + std::to_string(kTries) +
                    " tries - nothing to cover, no notice");
  if (!collapsed && granted) {
    overflowShieldAwaitingArrow = true;
    startOverflowShieldWatch();
  }
}

void DodiRerManagerController::startOverflowShieldWatch() {
  if (overflowShieldTimer) return;
  overflowShieldTimer = platform::Timer::scheduled(
      kWatchInterval, true, platform::RunLoopMode::common,
      weakly([](DodiRerManagerController& self, platform::Timer&) { self.overflowShieldWatchTick(); }));
}

void DodiRerManagerController::checkOverflowShieldSoon() {
  if (!overflowShieldTimer) return;
  for (const platform::TimeInterval delay : kSoonTicks) {
    platform::MainQueue::asyncAfter(delay,
                                    weakly([](DodiRerManagerController& self) { self.overflowShieldWatchTick(); }));
  }
}

void DodiRerManagerController::overflowShieldWatchTick() {
  const bool wanted = isMac27() && !isTornDown && cover && (cover->overflowShieldFrame || overflowShieldAwaitingArrow);
  if (!wanted) {
    if (overflowShieldTimer) overflowShieldTimer->invalidate();
    overflowShieldTimer.reset();
    return;
  }
  const auto frame = DodiRerBarGeometry::dodiRerAgentGeometry().overflowFrame;
  if (!frame) {
    if (!cover->overflowShieldFrame) return;  // already waiting for the arrow
    // One missing read can be a bar mid-change; two at least 0.4 s apart mean the arrow went.
    const platform::Date now = platform::Clock::now();
    if (overflowShieldAbsentFor != cover->overflowShieldFrame) {
      overflowShieldAbsentFor = cover->overflowShieldFrame;
      overflowShieldAbsentReads = 1;
      overflowShieldAbsentSince = now;
      return;
    }
    ++overflowShieldAbsentReads;
    if (now - overflowShieldAbsentSince < kAbsentSpan - kClockSlack) return;
    cover->hideOverflowShield();
    overflowShieldAwaitingArrow = true;
    overflowShieldAbsentFor.reset();
    overflowShieldAbsentReads = 0;
    return;
  }
  overflowShieldAbsentFor.reset();
  overflowShieldAbsentReads = 0;
  if (cover->overflowShieldFrame == frame) return;
  if (overflowShieldAwaitingArrow && !collapsed) {
    freshShieldAttempt();  // the arrow came back
    return;
  }
  const auto screen = shieldScreen(*cover);
  if (!screen) return;
  // A shield left where the arrow was covers nothing; one that cannot follow comes down.
  (void)cover->showOverflowShield(frame, *screen, false);
}

// Least form until the shield watch follows the arrow: a refresh is never retried for it.
bool DodiRerManagerController::shieldRetryCanHelp() const { return false; }
