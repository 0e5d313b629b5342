#pragma once

#include "platform/RunLoopMode.h"
#include "platform/Time.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

namespace platform {

class ThreadRunLoop;

// Something that does its work on the thread loop it was added to, such as an event tap's
// source. It does nothing while it is in no loop.
class RunLoopSource {
 public:
  // The loop it was added to, while that loop's thread lives.
  std::shared_ptr<ThreadRunLoop> loop() const;
  RunLoopMode mode() const;

 private:
  friend class ThreadRunLoop;
  mutable std::mutex mutex_;
  std::weak_ptr<ThreadRunLoop> loop_;
  RunLoopMode mode_ = RunLoopMode::defaultMode;
};

// The run loop of the calling thread, for work that must happen on that thread while it
// runs its loop in short turns (a background replay waiting for its event taps). The main
// queue is RunLoop::main(); this one never runs main-queue items.
class ThreadRunLoop : public std::enable_shared_from_this<ThreadRunLoop> {
 public:
  static std::shared_ptr<ThreadRunLoop> current();
  // The main run loop as a thread loop: work performed here runs as main-queue items in its
  // mode, so a source added here is served by the main run loop.
  static std::shared_ptr<ThreadRunLoop> main();

  void addSource(RunLoopSource& source, RunLoopMode mode);
  // Takes a source out again, if it is in this loop.
  void removeSource(RunLoopSource& source);

  // From any thread: work for a turn of this loop in a mode that accepts `mode`.
  void perform(RunLoopMode mode, std::function<void()> work);
  // Runs the loop in `mode` for `seconds`, doing work as it arrives, and never returns
  // early after some work was done. Under virtual time the clock moves by `seconds`.
  void runFor(TimeInterval seconds, RunLoopMode mode);
  // Whether the calling thread is inside a turn of its own loop.
  static bool isInTurn();

 private:
  struct Work {
    RunLoopMode mode;
    std::function<void()> task;
  };
  // Runs every waiting item `mode` accepts; false when there was none.
  bool drain(RunLoopMode mode);

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Work> work_;
  bool servedByMainRunLoop_ = false;
};

}  // namespace platform
