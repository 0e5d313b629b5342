/*
 * Turns global mouse moves into a reveal over the chevron and a delayed hide once the pointer is
 * off the bar. apply() installs or removes the event monitor; while it is installed, each move
 * asks the hide for the pointer's zone and then reveals, cancels a pending hide or schedules one.
 * Hover reveals and manual reveals have separate one-shot timers, and a non-null timer is what
 * counts as pending, so each callback clears its own pointer first. The timers check the hide's
 * state again when they fire, as it may have changed during the wait.
 */
#include "menu-bar/hover/HiddenBarHover.h"

#include "app/AppSettings.h"
#include "platform/Timer.h"

#include <cstdint>
#include <utility>

namespace {

constexpr const char* kHoverRevealKey = "settings.declutterHoverRevealEnabled";
// The hover hide's wait when no auto-hide delay is set.
constexpr platform::TimeInterval kDefaultHoverHideDelay = 2;

bool hoverRevealEnabled() { return AppSettings::shared().flag(kHoverRevealKey, false); }
std::int64_t autoHideSeconds() { return AppSettings::shared().declutterAutoHideSeconds(); }

// A callback that runs `body` on the hover while it lives.
template <class Body>
auto weakly(HiddenBarHover& hover, Body body) {
  // The weak reference lets a monitor or timer callback that arrives after the hover is gone do
  // nothing instead of touching a dead object.
  return [weak = platform::WeakRef<HiddenBarHover>(&hover), body](auto&&... args) {
    if (auto* self = weak.get()) body(*self, std::forward<decltype(args)>(args)...);
  };
}

}  // namespace

HiddenBarHover::HiddenBarHover(Hide hide) : hide_(std::move(hide)) {}

HiddenBarHover::~HiddenBarHover() = default;

void HiddenBarHover::apply() {
  if (hoverRevealEnabled() && hide_.armed()) {
    // Calling this again while watching must not add a second monitor, as only one token is kept
    // for removal.
    if (monitor_) return;
    monitor_ = platform::EventMonitor::addGlobal(
        platform::eventMask(platform::EventType::mouseMoved),
        weakly(*this, [](HiddenBarHover& self, const platform::Event&) { self.pointerMoved(); }));
    return;
  }
  if (monitor_) stop();
}

void HiddenBarHover::stop() {
  if (monitor_) {
    platform::EventMonitor::remove(*monitor_);
    monitor_.reset();
  }
  // Only the hover's own hide is dropped. A pending manual hide keeps running and checks armed()
  // itself when it fires.
  platform::dropTimer(autoHideTimer_);
  revealed_ = false;
}

void HiddenBarHover::pointerMoved() {
  if (hide_.tornDown() || hide_.replayingClick() || !hide_.armed()) return;
  const auto zone = hide_.zone();
  if (!zone) return;
  switch (*zone) {
    case HiddenBarHoverZone::overChevron:
      platform::dropTimer(autoHideTimer_);
      // Only a reveal made from the collapsed state sets revealed_. Icons already shown by hand
      // stay out of the hover's care, so leaving the bar does not schedule a hover hide for them.
      if (hide_.collapsed()) {
        hide_.reveal(__LINE__);
        revealed_ = true;
      }
      return;
    case HiddenBarHoverZone::onBar:
      // Back on the bar: the pending hover hide waits for the next exit.
      if (revealed_) platform::dropTimer(autoHideTimer_);
      return;
    case HiddenBarHoverZone::offBar:
      // Further moves off the bar keep the running timer, so the delay counts from the first move
      // off the bar and not from the last.
      if (revealed_ && !autoHideTimer_) scheduleAutoHide();
      return;
  }
}

void HiddenBarHover::scheduleAutoHide() {
  const std::int64_t seconds = autoHideSeconds();
  // A setting of 5 waits 5 seconds; 0 or less falls back to 2, unlike the manual hide, which is
  // then not armed at all.
  const platform::TimeInterval delay = seconds > 0 ? static_cast<platform::TimeInterval>(seconds) : kDefaultHoverHideDelay;
  platform::dropTimer(autoHideTimer_);
  autoHideTimer_ = platform::Timer::scheduled(delay, false, weakly(*this, [](HiddenBarHover& self, platform::Timer&) {
                                                self.autoHideTimer_.reset();
                                                if (self.hide_.tornDown()) return;
                                                if (self.revealed_ && self.hide_.armed() && !self.hide_.collapsed()) {
                                                  self.hide_.collapseQuietly();
                                                }
                                                // Cleared even when no collapse was due, so the next
                                                // hover starts afresh.
                                                self.revealed_ = false;
                                              }));
}

void HiddenBarHover::armManualAutoHide() {
  // Dropped before the checks, so a call with the delay switched off or the hide unarmed also
  // cancels an older pending hide.
  platform::dropTimer(manualAutoHideTimer_);
  const std::int64_t seconds = autoHideSeconds();
  if (seconds <= 0 || !hide_.armed()) return;
  manualAutoHideTimer_ =
      platform::Timer::scheduled(static_cast<platform::TimeInterval>(seconds), false,
                                 weakly(*this, [](HiddenBarHover& self, platform::Timer&) { self.manualAutoHideFired(); }));
}

void HiddenBarHover::dropManualAutoHide() { platform::dropTimer(manualAutoHideTimer_); }

void HiddenBarHover::manualAutoHideFired() {
  manualAutoHideTimer_.reset();
  if (hide_.tornDown() || !hide_.armed() || hide_.collapsed()) return;
  const auto zone = hide_.zone();
  // An unknown zone counts as off the bar here, whereas pointerMoved() ignores it: this timer
  // fires once, and waiting for a zone could leave the icons shown.
  if (!zone || *zone == HiddenBarHoverZone::offBar) {
    hide_.collapseQuietly();
    return;
  }
  // The pointer is still on the bar: give it another full delay.
  armManualAutoHide();
}
