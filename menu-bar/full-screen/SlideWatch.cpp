#include "menu-bar/full-screen/SlideWatch.h"

#include "app/DodiRerDiag.h"
#include "menu-bar/cover/DodiRerCoverPanel.h"
#include "platform/MainQueue.h"
#include "platform/Timer.h"
#include "platform/WindowServer.h"

#include <cmath>

namespace {

constexpr double kSlideTickSeconds = 1.0 / 30;
// A tick may come this much late: a slide lasts a fraction of a second, so little slack.
constexpr double kSlideTickTolerance = 0.005;
// A window this far from home or nearer has not left: one or two points are jitter.
constexpr double kSlideThresholdPt = 2;
// How long a slide that came back must stay back before the cover hides again.
constexpr double kSlideBackSeconds = 0.4;

}  // namespace

SlideWatch::SlideWatch(Needs needs) : needs_(std::move(needs)) {}

// The run loop keeps scheduled timers alive; this one may not outlive us.
SlideWatch::~SlideWatch() {
  if (timer_) timer_->invalidate();
}

void SlideWatch::start() {
  if (timer_) timer_->invalidate();
  homeX_.reset();
  platform::WeakRef<SlideWatch> weak(this);
  timer_ = platform::Timer::scheduled(kSlideTickSeconds, true, platform::RunLoopMode::common, [weak](platform::Timer&) {
    if (auto* self = weak.get()) self->tick();
  });
  timer_->setTolerance(kSlideTickTolerance);
}

void SlideWatch::stop() {
  if (timer_) timer_->invalidate();
  timer_.reset();
  homeX_.reset();
  slidingIn_ = false;
  if (backWork_) backWork_->cancel();
  backWork_.reset();
}

void SlideWatch::tick() {
  if (!needs_.paused()) return;
  DodiRerCoverPanel* watched = needs_.watchedPanel();
  if (!watched || watched->windowNumber() == 0) return;
  const auto listed = platform::WindowServer::window(watched->windowNumber());
  if (!listed || !std::isfinite(listed->bounds.origin.x)) return;
  const double x = listed->bounds.minX();
  if (!homeX_) {
    homeX_ = x;
    return;
  }
  const double home = *homeX_;
  const double distance = std::abs(x - home);
  if (distance <= kSlideThresholdPt) {
    if (!slidingIn_) return;
    slidingIn_ = false;
    if (backWork_) backWork_->cancel();
    platform::WeakRef<SlideWatch> weak(this);
    backWork_ = platform::MainQueue::asyncAfter(kSlideBackSeconds, [weak] {
      auto* self = weak.get();
      if (!self) return;
      self->backWork_.reset();
      if (!self->needs_.paused() || self->slidingIn_) return;
      DodiRerDiag::line("COVER slide went back - still full screen");
      self->needs_.slidBack();
    });
    return;
  }
  if (!slidingIn_) {
    slidingIn_ = true;
    judged_ = false;
    // A new slide overrides the last one's way back.
    if (backWork_) backWork_->cancel();
    backWork_.reset();
  }
  if (judged_) return;
  if (needs_.judgeSlide(x, home, *watched)) judged_ = true;
}
