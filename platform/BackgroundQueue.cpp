#include "platform/BackgroundQueue.h"

#include "platform/RunLoop.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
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

void BackgroundQueue::concurrentForEach(std::size_t count, const std::function<void(std::size_t)>& body) {
  if (count == 0) return;
  if (count == 1 || RunLoop::main().isVirtual()) {
    for (std::size_t i = 0; i < count; ++i) body(i);
    return;
  }
  // Iterations block on other processes rather than use the processor, so a thread each
  // (up to a bound) lets their waits overlap; the calling thread takes a share too.
  constexpr std::size_t kMostThreads = 64;
  std::atomic<std::size_t> next{0};
  const auto work = [&] {
    for (std::size_t i = next++; i < count; i = next++) body(i);
  };
  std::vector<std::thread> helpers;
  const std::size_t helperCount = std::min(count, kMostThreads) - 1;
  helpers.reserve(helperCount);
  for (std::size_t i = 0; i < helperCount; ++i) {
    try {
      helpers.emplace_back(work);
    } catch (const std::system_error&) {
      break;  // no more threads to be had: the ones running share the rest
    }
  }
  work();
  for (auto& helper : helpers) helper.join();
}

void BackgroundQueue::waitForIdleForTesting() {
  if (RunLoop::main().isVirtual()) {
    RunLoop::main().runUntilIdle();
    return;
  }
  ThreadPool::shared().waitForIdle();
}

}  // namespace platform
