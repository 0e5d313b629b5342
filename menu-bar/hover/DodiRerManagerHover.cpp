// Revealing the hidden icons while the pointer rests on the chevron and hiding them again once
// it has left the bar; hiding again a while after a manual reveal. Both only while the hide is
// armed, and both hide quietly (revalidating), so a refusal raises no notice.

#include "menu-bar/manager/DodiRerManagerController.h"

#include "app/AppSettings.h"
#include "app/DodiRerDrawnAnchor.h"
#include "menu-bar/hover/HiddenBarHoverZone.h"
#include "platform/InputState.h"
#include "platform/StatusButton.h"
#include "platform/StatusItem.h"
#include "platform/Timer.h"
#include "platform/Window.h"

namespace {

constexpr const char* kHoverRevealKey = "settings.declutterHoverRevealEnabled";
// The hover hide's wait when no auto-hide delay is set.
constexpr platform::TimeInterval kDefaultHoverHideDelay = 2;

bool hoverRevealEnabled() { return AppSettings::shared().flag(kHoverRevealKey, false); }
std::int64_t autoHideSeconds() { return AppSettings::shared().declutterAutoHideSeconds(); }


// The chevron as drawn on the packed cover, when it is drawn there.
std::optional<platform::Rect> chevronDrawnRect(const DodiRerManagerController& manager) {
  const platform::StatusItem* chevron = manager.controlItem.get();
  return DodiRerDrawnAnchor::drawnRect(chevron ? chevron->button() : nullptr);
}

std::optional<HiddenBarHoverZone> currentHoverZone(const DodiRerManagerController& manager) {
  const platform::StatusItem* chevron = manager.controlItem.get();
  const platform::Window* window = chevron && chevron->button() ? chevron->window() : nullptr;
  if (!window) return std::nullopt;
  const auto screen = window->screen() ? window->screen() : platform::Screens::main();
  if (!screen) return std::nullopt;
  const platform::Rect chevronRect = chevronDrawnRect(manager).value_or(window->frame());
  return HiddenBarHoverZoneMath::zone(platform::InputState::mouseLocation(), screen->frame, screen->visibleFrame,
                                      chevronRect);
}

void dropTimer(std::shared_ptr<platform::Timer>& timer) {
  if (timer) timer->invalidate();
  timer.reset();
}

}  // namespace

void DodiRerManagerController::applyHoverReveal() {
  if (hoverRevealEnabled() && hideArmed()) {
    if (hoverMonitor) return;
    hoverMonitor = platform::EventMonitor::addGlobal(
        platform::eventMask(platform::EventType::mouseMoved),
        weakly([](DodiRerManagerController& self, const platform::Event&) { self.hoverPointerMoved(); }));
    return;
  }
  if (hoverMonitor) stopHoverReveal();
}

void DodiRerManagerController::stopHoverReveal() {
  if (hoverMonitor) {
    platform::EventMonitor::remove(*hoverMonitor);
    hoverMonitor.reset();
  }
  dropTimer(autoHideTimer);
  hoverRevealed = false;
}

void DodiRerManagerController::hoverPointerMoved() {
  if (isTornDown || replayingClick || !hideArmed()) return;
  const auto zone = currentHoverZone(*this);
  if (!zone) return;
  switch (*zone) {
    case HiddenBarHoverZone::overChevron:
      dropTimer(autoHideTimer);
      if (collapsed) {
        reveal(__LINE__);
        hoverRevealed = true;
      }
      return;
    case HiddenBarHoverZone::onBar:
      // Back on the bar: the pending hover hide waits for the next exit.
      if (hoverRevealed) dropTimer(autoHideTimer);
      return;
    case HiddenBarHoverZone::offBar:
      if (hoverRevealed && !autoHideTimer) scheduleAutoHide();
      return;
  }
}

void DodiRerManagerController::scheduleAutoHide() {
  const std::int64_t seconds = autoHideSeconds();
  const platform::TimeInterval delay = seconds > 0 ? static_cast<platform::TimeInterval>(seconds) : kDefaultHoverHideDelay;
  dropTimer(autoHideTimer);
  autoHideTimer = platform::Timer::scheduled(delay, false, weakly([](DodiRerManagerController& self, platform::Timer&) {
                                               self.autoHideTimer.reset();
                                               if (self.isTornDown) return;
                                               if (self.hoverRevealed && hideArmed() && !self.collapsed) {
                                                 self.collapse(true, false, nullptr);
                                               }
                                               self.hoverRevealed = false;
                                             }));
}

void DodiRerManagerController::armManualAutoHide() {
  dropTimer(manualAutoHideTimer);
  const std::int64_t seconds = autoHideSeconds();
  if (seconds <= 0 || !hideArmed()) return;
  manualAutoHideTimer = platform::Timer::scheduled(
      static_cast<platform::TimeInterval>(seconds), false,
      weakly([](DodiRerManagerController& self, platform::Timer&) { self.manualAutoHideFired(); }));
}

void DodiRerManagerController::manualAutoHideFired() {
  manualAutoHideTimer.reset();
  if (isTornDown || !hideArmed() || collapsed) return;
  const auto zone = currentHoverZone(*this);
  if (!zone || *zone == HiddenBarHoverZone::offBar) {
    collapse(true, false, nullptr);
    return;
  }
  // The pointer is still on the bar: give it another full delay.
  armManualAutoHide();
}

std::function<void()> DodiRerManagerController::deferredRehide(bool revalidating) const {
  return weakly([revalidating](DodiRerManagerController& self) {
    if (self.isTornDown) return;
    self.collapse(revalidating, false, nullptr);
  });
}
