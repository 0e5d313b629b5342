#include "platform/RunLoop.h"

#include <algorithm>
#include <cassert>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <utility>

namespace platform {

Date RealTimeSource::now() const {
  const auto since1970 = std::chrono::system_clock::now().time_since_epoch();
  return dateFromUnixTime(std::chrono::duration<double>(since1970).count());
}

TimeInterval RealTimeSource::uptime() const {
  timespec spec{};
  clock_gettime(CLOCK_BOOTTIME, &spec);
  return static_cast<double>(spec.tv_sec) + static_cast<double>(spec.tv_nsec) / 1e9;
}

RunLoop::RunLoop() : source_(std::make_unique<RealTimeSource>()), owner_(std::this_thread::get_id()) {}

RunLoop& RunLoop::main() {
  static RunLoop* loop = new RunLoop();  // never destroyed: tasks may post during exit
  return *loop;
}

std::map<RunLoop::Key, RunLoop::Item> RunLoop::bindToCurrentThread() {
  auto dropped = std::exchange(items_, {});
  keysById_.clear();
  stopRequests_ = 0;
  currentMode_ = RunLoopMode::defaultMode;
  nestedLoopWatcher_ = {};
  owner_ = std::this_thread::get_id();
  return dropped;
}

void RunLoop::useVirtualTime(Date start, TimeInterval uptimeStart) {
  std::map<Key, Item> dropped;  // destroyed after the lock is released
  std::lock_guard lock(mutex_);
  source_ = std::make_unique<VirtualTimeSource>(start, uptimeStart);
  dropped = bindToCurrentThread();
}

void RunLoop::useRealTime() {
  std::map<Key, Item> dropped;  // destroyed after the lock is released
  std::lock_guard lock(mutex_);
  source_ = std::make_unique<RealTimeSource>();
  dropped = bindToCurrentThread();
}

void RunLoop::useTimeSource(std::unique_ptr<TimeSource> source) {
  std::map<Key, Item> dropped;  // destroyed after the lock is released
  std::lock_guard lock(mutex_);
  source_ = std::move(source);
  dropped = bindToCurrentThread();
}

bool RunLoop::isVirtual() const {
  std::lock_guard lock(mutex_);
  return source_->isVirtual();
}

bool RunLoop::isMainThread() const { return std::this_thread::get_id() == owner_; }

Date RunLoop::now() const {
  std::lock_guard lock(mutex_);
  return source_->now();
}

TimeInterval RunLoop::uptime() const {
  std::lock_guard lock(mutex_);
  return source_->uptime();
}

RunLoop::ItemId RunLoop::post(TimeInterval delay, RunLoopMode mode, std::function<void()> task) {
  std::lock_guard lock(mutex_);
  const ItemId id = nextId_++;
  const Key key{source_->uptime() + (delay > 0 ? delay : 0.0), id};
  items_.emplace(key, Item{mode, std::move(task)});
  keysById_.emplace(id, key);
  wake_.notify_all();
  return id;
}

void RunLoop::cancel(ItemId id) {
  std::map<Key, Item>::node_type dropped;  // destroyed after the lock is released
  std::lock_guard lock(mutex_);
  const auto found = keysById_.find(id);
  if (found == keysById_.end()) return;
  dropped = items_.extract(found->second);
  keysById_.erase(found);
}

bool RunLoop::takeDue(TimeInterval limit, RunLoopMode mode, std::function<void()>& task) {
  for (auto it = items_.begin(); it != items_.end() && it->first.due <= limit; ++it) {
    if (!modeAccepts(it->second.mode, mode)) continue;
    task = std::move(it->second.task);
    keysById_.erase(it->first.sequence);
    items_.erase(it);
    return true;
  }
  return false;
}

bool RunLoop::runOneDue(TimeInterval limit, RunLoopMode mode) {
  std::function<void()> task;
  {
    std::lock_guard lock(mutex_);
    if (!takeDue(limit, mode, task)) return false;
  }
  const RunLoopMode outer = currentMode_;
  currentMode_ = mode;
  ++runningTasks_;
  task();
  --runningTasks_;
  currentMode_ = outer;
  return true;
}

void RunLoop::runUntilIdle(RunLoopMode mode) {
  while (runOneDue(uptime(), mode)) {
  }
}

void RunLoop::advance(TimeInterval seconds, RunLoopMode mode) {
  assert(isVirtual() && "advance() needs virtual time");
  runUntil(uptime() + seconds, mode);
}

void RunLoop::moveVirtualClock(TimeInterval seconds) {
  std::lock_guard lock(mutex_);
  if (auto* source = dynamic_cast<VirtualTimeSource*>(source_.get())) source->moveForward(seconds);
}

RunLoop::NestedLoopWatcher RunLoop::watchNestedLoops(NestedLoopWatcher watcher) {
  return std::exchange(nestedLoopWatcher_, std::move(watcher));
}

bool RunLoop::runUntil(TimeInterval deadline, RunLoopMode mode) {
  if (runningTasks_ > 0 && nestedLoopWatcher_) {
    const NestedLoopWatcher watcher = nestedLoopWatcher_;
    watcher();
  }
  const int stopsAtEntry = [&] {
    std::lock_guard lock(mutex_);
    return stopRequests_;
  }();
  for (;;) {
    std::unique_lock lock(mutex_);
    if (stopRequests_ != stopsAtEntry) {
      --stopRequests_;
      return true;
    }
    const TimeInterval current = source_->uptime();
    if (current >= deadline) {
      lock.unlock();
      runUntilIdle(mode);
      return false;
    }
    // The first item this mode may run, due at or before the deadline.
    TimeInterval nextDue = deadline;
    for (const auto& [key, item] : items_) {
      if (key.due > deadline) break;
      if (modeAccepts(item.mode, mode)) {
        nextDue = key.due;
        break;
      }
    }
    if (nextDue > current) {
      if (auto* virtualSource = dynamic_cast<VirtualTimeSource*>(source_.get())) {
        virtualSource->moveForward(nextDue - current);
      } else {
        // Waits in bounded slices so a far deadline cannot overflow the wait.
        const auto wait = std::chrono::duration<double>(std::min(nextDue - current, 3600.0));
        wake_.wait_for(lock, wait);
        continue;
      }
    }
    lock.unlock();
    runOneDue(source_->uptime(), mode);
  }
}

void RunLoop::run() { runUntil(kDistantFuture, RunLoopMode::defaultMode); }

void RunLoop::stop() {
  std::lock_guard lock(mutex_);
  ++stopRequests_;
  wake_.notify_all();
}

std::size_t RunLoop::pendingCountForTesting() const {
  std::lock_guard lock(mutex_);
  return items_.size();
}

void assertMainThread(const char* where) {
#ifndef NDEBUG
  if (!RunLoop::main().isMainThread()) {
    std::fprintf(stderr, "%s must run on the main thread\n", where);
    std::abort();
  }
#else
  (void)where;
#endif
}

}  // namespace platform
