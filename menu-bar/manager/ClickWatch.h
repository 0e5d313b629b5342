#pragma once

#include "platform/Event.h"
#include "platform/EventMonitor.h"
#include "platform/Time.h"
#include "platform/WeakRef.h"

#include <functional>
#include <optional>

// A one-shot watch of clicks in other applications: the first click of the mask or a deadline,
// whichever comes first, ends the watch and runs its action. Arming again drops the older
// watch's monitor; a deadline is not tied to its arming: whichever passes while a watch is
// armed ends it and runs its own action. Main thread only.
class ClickWatch {
 public:
  ClickWatch() = default;
  ClickWatch(const ClickWatch&) = delete;
  ClickWatch& operator=(const ClickWatch&) = delete;

  void arm(platform::EventMask mask, platform::TimeInterval deadline,
           std::function<void(const platform::Event&)> clicked, std::function<void()> expired);
  // Ends the watch without running either action; nothing when none is armed.
  void disarm();

  [[nodiscard]] bool armed() const { return monitor_.has_value(); }
  [[nodiscard]] const std::optional<platform::EventMonitor::Token>& monitor() const { return monitor_; }

  void setMonitorForTesting(platform::EventMonitor::Token token) { monitor_ = token; }

  platform::Lifetime& lifetime() { return lifetime_; }

 private:
  std::optional<platform::EventMonitor::Token> monitor_;
  // Raised by every arming; a click acts only for its own.
  int arming_ = 0;
  platform::Lifetime lifetime_;
};
