#include "menu-bar/manager/ClickWatch.h"

#include "platform/MainQueue.h"

#include <utility>

void ClickWatch::arm(platform::EventMask mask, platform::TimeInterval deadline,
                     std::function<void(const platform::Event&)> clicked, std::function<void()> expired) {
  disarm();
  const int arming = ++arming_;
  monitor_ = platform::EventMonitor::addGlobal(
      mask, [weak = platform::WeakRef<ClickWatch>(this), arming, clicked = std::move(clicked)](const platform::Event& event) {
        ClickWatch* self = weak.get();
        if (!self || self->arming_ != arming) return;
        // Taking the monitor away may free this handler: the action is held apart first.
        const auto action = clicked;
        self->disarm();
        action(event);
      });
  // Any arming's deadline acts on whatever watch is armed when it passes, as the system's own
  // waits for a click do: a re-arming does not buy a fresh 10 s.
  platform::MainQueue::asyncAfter(
      deadline, [weak = platform::WeakRef<ClickWatch>(this), expired = std::move(expired)] {
        ClickWatch* self = weak.get();
        if (!self || !self->monitor_) return;
        self->disarm();
        expired();
      });
}

void ClickWatch::disarm() {
  if (!monitor_) return;
  platform::EventMonitor::remove(*monitor_);
  monitor_.reset();
}
