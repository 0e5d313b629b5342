#include "platform/Timer.h"

#include "platform/RunLoop.h"

#include <cmath>

namespace platform {

std::shared_ptr<Timer> Timer::scheduled(TimeInterval interval, bool repeats, RunLoopMode mode, Callback callback) {
  assertMainThread("Timer::scheduled");
  auto timer = std::make_shared<Timer>(interval, repeats, mode, std::move(callback));
  timer->selfWhileScheduled_ = timer;
  timer->nextDue_ = RunLoop::main().uptime() + timer->interval_;
  timer->arm(timer->interval_);
  return timer;
}

Timer::Timer(TimeInterval interval, bool repeats, RunLoopMode mode, Callback callback)
    : interval_(interval > 0.0001 ? interval : 0.0001), repeats_(repeats), mode_(mode), callback_(std::move(callback)) {}

Timer::~Timer() {
  if (pending_ != 0) RunLoop::main().cancel(pending_);
}

void Timer::arm(TimeInterval delay) {
  std::weak_ptr<Timer> weak = weak_from_this();
  pending_ = RunLoop::main().post(delay, mode_, [weak] {
    if (auto timer = weak.lock()) timer->onDue();
  });
}

void Timer::onDue() {
  pending_ = 0;
  if (!valid_) return;
  if (repeats_) {
    // Next slot on the original schedule that is still ahead of now.
    const TimeInterval now = RunLoop::main().uptime();
    nextDue_ += interval_;
    if (nextDue_ <= now) nextDue_ += std::ceil((now - nextDue_) / interval_ + 1e-9) * interval_;
    arm(nextDue_ - now);
  }
  fire();
}

void Timer::fire() {
  if (!valid_) return;
  auto keepAlive = weak_from_this().lock();
  // A copy, because the callback may invalidate the timer while it runs.
  Callback callback = callback_;
  if (!repeats_) valid_ = false;
  if (callback) callback(*this);
  if (!valid_) invalidate();
}

void Timer::setNextFireAfter(TimeInterval delay) {
  if (!valid_) return;
  if (pending_ != 0) RunLoop::main().cancel(pending_);
  pending_ = 0;
  if (delay < 0) delay = 0;
  nextDue_ = RunLoop::main().uptime() + delay;
  arm(delay);
}

void Timer::invalidate() {
  valid_ = false;
  if (pending_ != 0) {
    RunLoop::main().cancel(pending_);
    pending_ = 0;
  }
  callback_ = nullptr;
  selfWhileScheduled_.reset();
}

}  // namespace platform
