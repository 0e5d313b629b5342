#include "platform/BackgroundQueue.h"

#include "platform/RunLoop.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace platform {
namespace {

class ThreadPool {
 public:
  static ThreadPool& shared() {
    static ThreadPool* pool = new ThreadPool(4);  // detached workers outlive static destruction
    return *pool;
  }

  void post(std::function<void()> task) {
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
    ++unfinished_;
    available_.notify_one();
  }

  void waitForIdle() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [&] { return unfinished_ == 0; });
  }

 private:
  explicit ThreadPool(int workers) {
    for (int i = 0; i < workers; ++i) std::thread([this] { work(); }).detach();
  }

  void work() {
    for (;;) {
      std::function<void()> task;
      {
        std::unique_lock lock(mutex_);
        available_.wait(lock, [&] { return !tasks_.empty(); });
        task = std::move(tasks_.front());
        tasks_.pop_front();
      }
      task();
      std::lock_guard lock(mutex_);
      if (--unfinished_ == 0) idle_.notify_all();
    }
  }

  std::mutex mutex_;
  std::condition_variable available_;
  std::condition_variable idle_;
  std::deque<std::function<void()>> tasks_;
  int unfinished_ = 0;
};

}  // namespace

void BackgroundQueue::async(QualityOfService, std::function<void()> task) {
  RunLoop& loop = RunLoop::main();
  if (loop.isVirtual()) {
    loop.post(0.0, RunLoopMode::common, std::move(task));
    return;
  }
  ThreadPool::shared().post(std::move(task));
}

void BackgroundQueue::waitForIdleForTesting() {
  if (RunLoop::main().isVirtual()) {
    RunLoop::main().runUntilIdle();
    return;
  }
  ThreadPool::shared().waitForIdle();
}

}  // namespace platform
