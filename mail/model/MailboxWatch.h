#pragma once

#include <atomic>
#include <functional>

namespace mail {

// The handle of a running inbox watch, shared by the provider's background work and the
// holder. Releasing it does not stop the watch; only stop() does, and its callback runs at
// most once however often stop() is called.
class MailboxWatch {
 public:
  explicit MailboxWatch(std::function<void()> onStop) : onStop_(std::move(onStop)) {}
  MailboxWatch(const MailboxWatch&) = delete;
  MailboxWatch& operator=(const MailboxWatch&) = delete;

  void stop() {
    // The flag is set before the callback runs, so a stop from inside onStop is a no-op.
    if (stopped_.exchange(true)) return;
    if (onStop_) onStop_();
  }
  bool stopped() const { return stopped_.load(); }

 private:
  std::function<void()> onStop_;
  std::atomic<bool> stopped_{false};
};

}  // namespace mail
