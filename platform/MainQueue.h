#pragma once

#include "platform/Time.h"

#include <functional>
#include <memory>

namespace platform {

// A posted task that can be cancelled until it starts.
class WorkItem {
 public:
  virtual ~WorkItem() = default;
  virtual void cancel() = 0;
  virtual bool isCancelled() const = 0;
};

// Tasks for the main thread. A posted task never runs synchronously, and tasks due at the
// same instant run in posting order. Safe to call from any thread.
namespace MainQueue {
std::shared_ptr<WorkItem> async(std::function<void()> task);
std::shared_ptr<WorkItem> asyncAfter(TimeInterval delay, std::function<void()> task);
}  // namespace MainQueue

}  // namespace platform
