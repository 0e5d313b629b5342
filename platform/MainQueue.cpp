#include "platform/MainQueue.h"

#include "platform/RunLoop.h"

#include <atomic>

namespace platform {
namespace {

class PostedWorkItem final : public WorkItem {
 public:
  void cancel() override {
    if (cancelled_.exchange(true)) return;
    const RunLoop::ItemId id = id_.load();
    if (id != 0) RunLoop::main().cancel(id);
  }
  bool isCancelled() const override { return cancelled_.load(); }
  void setId(RunLoop::ItemId id) { id_.store(id); }

 private:
  std::atomic<bool> cancelled_{false};
  std::atomic<RunLoop::ItemId> id_{0};
};

}  // namespace

std::shared_ptr<WorkItem> MainQueue::asyncAfter(TimeInterval delay, std::function<void()> task) {
  auto item = std::make_shared<PostedWorkItem>();
  std::weak_ptr<PostedWorkItem> weakItem = item;
  const auto id = RunLoop::main().post(delay, RunLoopMode::common, [weakItem, task = std::move(task)] {
    auto item = weakItem.lock();
    if (item && item->isCancelled()) return;
    task();
  });
  item->setId(id);
  return item;
}

std::shared_ptr<WorkItem> MainQueue::async(std::function<void()> task) { return asyncAfter(0.0, std::move(task)); }

}  // namespace platform
