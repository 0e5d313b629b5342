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

// Threads for iterations that mostly wait on other processes, so that their waits overlap.
// Made on demand up to a bound and kept, since making a thread costs more than a quick walk.
// The calling thread always works too, so a call ends even when every thread is busy.
class WaitingPool {
 public:
  static constexpr std::size_t kMostThreads = 64;

  struct Call {
    Call(std::size_t count, const std::function<void(std::size_t)>& body) : count(count), body(body) {}
    void run() {
      for (std::size_t i = next++; i < count; i = next++) body(i);
    }

    const std::size_t count;
    const std::function<void(std::size_t)>& body;
    std::atomic<std::size_t> next{0};
    int running = 0;  // threads inside run(), under the pool's lock
  };

  static WaitingPool& shared() {
    static WaitingPool* pool = new WaitingPool();  // detached workers outlive static destruction
    return *pool;
  }

  // Offers `helpers` shares of the call to the pool's threads.
  void offer(Call& call, std::size_t helpers) {
    std::lock_guard lock(mutex_);
    for (std::size_t i = 0; i < helpers; ++i) queue_.push_back(&call);
    while (idle_ < queue_.size() && threads_ < kMostThreads) {
      try {
        std::thread([this] { work(); }).detach();
      } catch (const std::system_error&) {
        break;  // no more threads to be had: the ones there share the rest
      }
      ++threads_;
      ++idle_;
    }
    available_.notify_all();
  }

  // Takes back the shares no thread has started, then waits for those that have.
  void finish(Call& call) {
    std::unique_lock lock(mutex_);
    std::erase(queue_, &call);
    ended_.wait(lock, [&] { return call.running == 0; });
  }

 private:
  void work() {
    std::unique_lock lock(mutex_);
    for (;;) {
      available_.wait(lock, [&] { return !queue_.empty(); });
      Call* call = queue_.front();
      queue_.pop_front();
      --idle_;
      ++call->running;
      lock.unlock();
      call->run();
      lock.lock();
      ++idle_;
      if (--call->running == 0) ended_.notify_all();
    }
  }

  std::mutex mutex_;
  std::condition_variable available_;
  std::condition_variable ended_;
  std::deque<Call*> queue_;
  std::size_t threads_ = 0;
  std::size_t idle_ = 0;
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
  WaitingPool::Call call{count, body};
  WaitingPool& pool = WaitingPool::shared();
  pool.offer(call, std::min(count, WaitingPool::kMostThreads) - 1);
  call.run();
  pool.finish(call);
}

void BackgroundQueue::waitForIdleForTesting() {
  if (RunLoop::main().isVirtual()) {
    RunLoop::main().runUntilIdle();
    return;
  }
  ThreadPool::shared().waitForIdle();
}

}  // namespace platform
