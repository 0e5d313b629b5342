#include "menu-bar/colour/ControlCenterWatch.h"

#include "platform/Accessibility.h"
#include "platform/BackgroundQueue.h"
#include "platform/MainQueue.h"
#include "platform/Timer.h"
#include "platform/Workspace.h"

namespace {

constexpr const char* kControlCenterBundle = "com.apple.controlcenter";
constexpr double kPollSeconds = 0.5;
constexpr double kQueryTimeOut = 0.3;

}  // namespace

ControlCenterWatch::ControlCenterWatch(std::function<void()> panelClosed) : panelClosed_(std::move(panelClosed)) {}

// The run loop keeps scheduled timers alive; this one may not outlive us.
ControlCenterWatch::~ControlCenterWatch() {
  if (timer_) timer_->invalidate();
}

void ControlCenterWatch::follow(bool greyUp) {
  if (greyUp) {
    if (timer_) return;
    timer_ = platform::Timer::scheduled(kPollSeconds, true, platform::RunLoopMode::common,
                                        [weak = platform::WeakRef<ControlCenterWatch>(this)](platform::Timer&) {
                                          if (auto* self = weak.get()) self->poll();
                                        });
    return;
  }
  if (timer_) timer_->invalidate();
  timer_.reset();
  panelOpen_ = false;
}

void ControlCenterWatch::poll() {
  if (queryInFlight_) return;
  const auto running = platform::Workspace::runningApplications(kControlCenterBundle);
  if (running.empty()) return;
  const std::int32_t pid = running.front().processIdentifier;
  queryInFlight_ = true;
  // The query may block for its time-out, so it runs off the main thread; its answer comes back.
  platform::BackgroundQueue::async(
      platform::QualityOfService::userInitiated, [weak = platform::WeakRef<ControlCenterWatch>(this), pid] {
        const bool open = hasWindow(pid);
        platform::MainQueue::async([weak, open] {
          auto* self = weak.get();
          if (!self) return;
          self->queryInFlight_ = false;
          const bool was = self->panelOpen_;
          self->panelOpen_ = open;
          if (was && !open && self->panelClosed_) self->panelClosed_();
        });
      });
}

bool ControlCenterWatch::hasWindow(std::int32_t pid) {
  platform::AXElement application = platform::AXElement::application(pid);
  application.setMessagingTimeout(kQueryTimeOut);
  const auto windows = application.attribute("AXWindows");
  if (!windows) return false;
  const auto elements = windows->elements();
  return elements && !elements->empty();
}
