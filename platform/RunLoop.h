#pragma once

#include "platform/RunLoopMode.h"
#include "platform/Time.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace platform {

// Where the main loop takes its time from: the real clocks in the executable, a clock
// that only moves when told to in tests.
class TimeSource {
 public:
  virtual ~TimeSource() = default;
  virtual Date now() const = 0;
  virtual TimeInterval uptime() const = 0;
  virtual bool isVirtual() const = 0;
};

class RealTimeSource final : public TimeSource {
 public:
  Date now() const override;
  TimeInterval uptime() const override;
  bool isVirtual() const override { return false; }
};

class VirtualTimeSource final : public TimeSource {
 public:
  VirtualTimeSource(Date start, TimeInterval uptimeStart) : now_(start), uptime_(uptimeStart) {}
  Date now() const override { return now_; }
  TimeInterval uptime() const override { return uptime_; }
  bool isVirtual() const override { return true; }
  void moveForward(TimeInterval seconds) {
    if (seconds <= 0) return;
    now_ += seconds;
    uptime_ += seconds;
  }

 private:
  Date now_;
  TimeInterval uptime_;
};

// The one main run loop. Items are kept in due order (uptime, then posting order) and run
// on the thread the loop is bound to; `post` may be called from any thread.
class RunLoop {
 public:
  using ItemId = std::uint64_t;

  static RunLoop& main();

  // Replaces the time source. Tests call `useVirtualTime`; the executable `useRealTime`.
  // Both drop pending items and bind the loop to the calling thread.
  void useVirtualTime(Date start = 0.0, TimeInterval uptimeStart = 1000.0);
  void useRealTime();
  // Another real time source (the console's clock that starts at a fixed date); as above.
  void useTimeSource(std::unique_ptr<TimeSource> source);
  bool isVirtual() const;
  bool isMainThread() const;

  Date now() const;
  TimeInterval uptime() const;

  // Schedules `task` to run once, `delay` seconds from now, in `mode`.
  ItemId post(TimeInterval delay, RunLoopMode mode, std::function<void()> task);
  void cancel(ItemId id);

  // Virtual time: runs due items in order while moving the clock forward by `seconds`.
  void advance(TimeInterval seconds, RunLoopMode mode = RunLoopMode::defaultMode);
  // Runs everything due now, including items those items post for now.
  void runUntilIdle(RunLoopMode mode = RunLoopMode::defaultMode);
  // Runs the loop in `mode` until `deadline` (uptime) or `stop()`; real time waits, virtual
  // time jumps. Nested calls are allowed (a menu tracking inside a task). Answers true when a
  // `stop()` ended it.
  bool runUntil(TimeInterval uptimeDeadline, RunLoopMode mode);
  // Runs until `stop()`.
  void run();
  void stop();

  RunLoopMode currentMode() const { return currentMode_; }
  // Heard on the main thread whenever a task starts a loop of its own (a menu that tracks, a
  // modal window): whoever waits for that task to end can go on, its later work runs inside.
  // Answers the watcher it replaces, for the caller to put back.
  using NestedLoopWatcher = std::function<void()>;
  NestedLoopWatcher watchNestedLoops(NestedLoopWatcher watcher);
  // Moves the virtual clock without running anything: a blocked background wait.
  void moveVirtualClock(TimeInterval seconds);
  std::size_t pendingCountForTesting() const;

 private:
  struct Key {
    TimeInterval due;
    ItemId sequence;
    bool operator<(const Key& other) const {
      return due != other.due ? due < other.due : sequence < other.sequence;
    }
  };
  struct Item {
    RunLoopMode mode;
    std::function<void()> task;
  };

  RunLoop();
  // Takes the first item due by `limit` that `mode` accepts; false when none.
  bool takeDue(TimeInterval limit, RunLoopMode mode, std::function<void()>& task);
  bool runOneDue(TimeInterval limit, RunLoopMode mode);
  // Forgets every queued item and hands them back, for the caller to destroy once the lock is
  // released: a task's captures may post from their destructors.
  [[nodiscard]] std::map<Key, Item> bindToCurrentThread();

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::unique_ptr<TimeSource> source_;
  std::map<Key, Item> items_;
  std::map<ItemId, Key> keysById_;
  ItemId nextId_ = 1;
  std::thread::id owner_;
  RunLoopMode currentMode_ = RunLoopMode::defaultMode;
  int stopRequests_ = 0;
  int runningTasks_ = 0;  // main thread only
  NestedLoopWatcher nestedLoopWatcher_;  // main thread only
};

// Debug builds check that UI objects, controllers and stores are used on the main thread.
void assertMainThread(const char* where);

}  // namespace platform
