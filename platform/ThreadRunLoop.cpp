#include "platform/ThreadRunLoop.h"

#include "platform/RunLoop.h"

#include <algorithm>
#include <chrono>

namespace platform {
namespace {
thread_local int turnDepth = 0;
}  // namespace

std::shared_ptr<ThreadRunLoop> RunLoopSource::loop() const {
  std::lock_guard lock(mutex_);
  return loop_.lock();
}

RunLoopMode RunLoopSource::mode() const {
  std::lock_guard lock(mutex_);
  return mode_;
}

std::shared_ptr<ThreadRunLoop> ThreadRunLoop::current() {
  thread_local std::shared_ptr<ThreadRunLoop> loop = std::make_shared<ThreadRunLoop>();
  return loop;
}

std::shared_ptr<ThreadRunLoop> ThreadRunLoop::main() {
  static const std::shared_ptr<ThreadRunLoop> loop = [] {
    auto made = std::make_shared<ThreadRunLoop>();
    made->servedByMainRunLoop_ = true;
    return made;
  }();
  return loop;
}

void ThreadRunLoop::addSource(RunLoopSource& source, RunLoopMode mode) {
  std::lock_guard lock(source.mutex_);
  source.loop_ = weak_from_this();
  source.mode_ = mode;
}

void ThreadRunLoop::removeSource(RunLoopSource& source) {
  std::lock_guard lock(source.mutex_);
  if (source.loop_.lock().get() == this) source.loop_.reset();
}

void ThreadRunLoop::perform(RunLoopMode mode, std::function<void()> work) {
  if (servedByMainRunLoop_) {
    (void)RunLoop::main().post(0, mode, std::move(work));
    return;
  }
  std::lock_guard lock(mutex_);
  work_.push_back(Work{mode, std::move(work)});
  wake_.notify_all();
}

bool ThreadRunLoop::isInTurn() { return turnDepth > 0; }

bool ThreadRunLoop::drain(RunLoopMode mode) {
  bool didWork = false;
  for (;;) {
    std::function<void()> task;
    {
      std::lock_guard lock(mutex_);
      const auto found = std::find_if(work_.begin(), work_.end(), [&](const Work& w) { return modeAccepts(w.mode, mode); });
      if (found == work_.end()) return didWork;
      task = std::move(found->task);
      work_.erase(found);
    }
    ++turnDepth;
    task();
    --turnDepth;
    didWork = true;
  }
}

void ThreadRunLoop::runFor(TimeInterval seconds, RunLoopMode mode) {
  RunLoop& clock = RunLoop::main();
  if (clock.isVirtual()) {
    // Work that arrives during the turn is done within it; then the blocked thread's time passes.
    drain(mode);
    clock.moveVirtualClock(std::max(seconds, 0.0));
    drain(mode);
    return;
  }
  const TimeInterval deadline = clock.uptime() + std::max(seconds, 0.0);
  for (;;) {
    drain(mode);
    const TimeInterval left = deadline - clock.uptime();
    if (left <= 0) return;
    std::unique_lock lock(mutex_);
    const bool waiting = std::any_of(work_.begin(), work_.end(), [&](const Work& w) { return modeAccepts(w.mode, mode); });
    if (!waiting) wake_.wait_for(lock, std::chrono::duration<double>(left));
  }
}

}  // namespace platform
