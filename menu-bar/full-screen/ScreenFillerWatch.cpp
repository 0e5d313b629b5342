// Keeping the cover and its copies below windows that fill a display at the bar's level.

#include "menu-bar/full-screen/ScreenFillerWatch.h"

#include "app/DodiRerDiag.h"
#include "menu-bar/cover/DodiRerCoverPanel.h"
#include "platform/Clock.h"
#include "platform/Timer.h"
#include "platform/Workspace.h"

#include <algorithm>
#include <string>

namespace {

constexpr int kUnderScreenFillerLevel = 23;  // one below the system's bar

}  // namespace

ScreenFillerWatch::ScreenFillerWatch(Needs needs) : needs_(std::move(needs)) {}

// The run loop keeps scheduled timers alive and the centre keeps observers; none may outlive us.
ScreenFillerWatch::~ScreenFillerWatch() {
  for (const auto& timer : {timer_, settleTimer_, fastTimer_}) {
    if (timer) timer->invalidate();
  }
  if (activation_) platform::NotificationCenter::shared().removeObserver(*activation_);
}

void ScreenFillerWatch::start() {
  // A second run would overwrite the activation token and leave the first observer registered with
  // no way to remove it.
  if (timer_) return;
  platform::WeakRef<ScreenFillerWatch> weak(this);
  timer_ = platform::Timer::scheduled(1.0, true, platform::RunLoopMode::common, [weak](platform::Timer&) {
    if (auto* self = weak.get()) self->check();
  });
  // Tolerances let the system coalesce the wake-ups of the three watches.
  timer_->setTolerance(0.2);
  activation_ = platform::NotificationCenter::shared().addObserver(
      platform::Workspace::kDidActivateApplicationNotification, [weak](const platform::Notification&) {
        auto* self = weak.get();
        if (!self) return;
        self->check();
        self->startSettleWatch();
      });
}

void ScreenFillerWatch::startSettleWatch() {
  // The end moves before the running timer is looked at, so a new activation prolongs the watch
  // instead of doubling it: activations at 0 s and 2 s end it at about 5 s.
  settleEnd_ = platform::Clock::now() + 3.0;
  if (settleTimer_) return;
  platform::WeakRef<ScreenFillerWatch> weak(this);
  settleTimer_ = platform::Timer::scheduled(0.05, true, platform::RunLoopMode::common, [weak](platform::Timer&) {
    auto* self = weak.get();
    if (!self) return;
    self->check();
    if (platform::Clock::now() < self->settleEnd_ || !self->settleTimer_) return;
    self->settleTimer_->invalidate();
    // Emptied as well as invalidated, or the next activation would take the dead timer for a
    // running one.
    self->settleTimer_.reset();
  });
  settleTimer_->setTolerance(0.01);
}

void ScreenFillerWatch::check() {
  const auto panels = needs_.panels();
  // A lowered panel counts even while invisible, so that it still gets its own level back.
  const bool anyToWatch = std::ranges::any_of(
      panels, [](const DodiRerCoverPanel* each) { return each->isVisible() || each->underScreenFiller; });
  const auto stopFastWatch = [this] {
    if (fastTimer_) fastTimer_->invalidate();
    fastTimer_.reset();
  };
  if (!anyToWatch) return stopFastWatch();
  const auto covered = needs_.coveredDisplays();
  bool anyUnder = false;
  for (auto* each : panels) {
    const auto screen = each->screen();
    // A panel with no screen or no display number counts as uncovered, which also raises it again
    // if it was lowered.
    const auto display = screen ? screen->number : std::nullopt;
    if (display && covered.contains(*display)) {
      // The home level is saved only on the way down. Saving it on each check would record the
      // lowered level 23 as home, and the panel could not return over the bar.
      if (!each->underScreenFiller) {
        each->underScreenFiller = true;
        each->homeLevel = each->level();
        each->setLevel(kUnderScreenFillerLevel);
        DodiRerDiag::line("COVER under a screen-filling window on display " + std::to_string(*display) +
                          " - below the bar until it goes");
      }
    } else if (each->underScreenFiller) {
      each->underScreenFiller = false;
      if (each->homeLevel) each->setLevel(*each->homeLevel);
      each->homeLevel.reset();
      DodiRerDiag::line("COVER back over the bar - the screen-filling window is gone");
    }
    // Read after the panel's update, so the fast watch runs on in this pass only if some panel is
    // still lowered.
    anyUnder = anyUnder || each->underScreenFiller;
  }
  if (!anyUnder) return stopFastWatch();
  // This check also runs from the fast timer itself, so a running one is kept rather than
  // scheduled again.
  if (fastTimer_) return;
  platform::WeakRef<ScreenFillerWatch> weak(this);
  fastTimer_ = platform::Timer::scheduled(0.2, true, platform::RunLoopMode::common, [weak](platform::Timer&) {
    if (auto* self = weak.get()) self->check();
  });
  fastTimer_->setTolerance(0.03);
}
