#pragma once

#include "platform/WeakRef.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace platform {
class Timer;
}

// While the system's grey bar is up on some display, polls twice a second whether Control
// Center's panel is open, and tells when it closed: the bars' colours are worth a look then.
// Made and owned by the cover; main thread only, the query itself runs off it.
class ControlCenterWatch {
 public:
  // `panelClosed` runs on the main thread each time the panel is seen to close.
  explicit ControlCenterWatch(std::function<void()> panelClosed);
  ~ControlCenterWatch();
  ControlCenterWatch(const ControlCenterWatch&) = delete;
  ControlCenterWatch& operator=(const ControlCenterWatch&) = delete;

  // Polls while `greyUp`, else stops and forgets the panel.
  void follow(bool greyUp);
  // Whether the process `pid` shows a window; asks with a short time-out and may block for it.
  [[nodiscard]] static bool hasWindow(std::int32_t pid);

  [[nodiscard]] bool isPolling() const { return timer_ != nullptr; }
  [[nodiscard]] bool panelOpen() const { return panelOpen_; }

  platform::Lifetime& lifetime() { return lifetime_; }

 private:
  void poll();

  std::function<void()> panelClosed_;
  std::shared_ptr<platform::Timer> timer_;
  bool panelOpen_ = false;
  bool queryInFlight_ = false;
  platform::Lifetime lifetime_;
};
