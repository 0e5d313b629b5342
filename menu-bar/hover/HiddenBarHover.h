#pragma once

#include "menu-bar/hover/HiddenBarHoverZone.h"
#include "platform/EventMonitor.h"
#include "platform/WeakRef.h"

#include <functional>
#include <memory>
#include <optional>

namespace platform {
class Timer;
}

// Reveals the hidden icons while the pointer rests on the chevron and hides them again once it
// has left the bar; hides again a while after a manual reveal. Both only while the hide is armed,
// and both hide quietly (revalidating), so a refusal raises no notice. Made and owned by the
// manager, which passes in what the hover needs of its hide; main thread only.
class HiddenBarHover {
 public:
  // What the hover needs of the hide it drives.
  struct Hide {
    std::function<bool()> tornDown;
    std::function<bool()> replayingClick;  // moves during a replayed click are ours, not the user's
    std::function<bool()> armed;
    std::function<bool()> collapsed;
    std::function<void(int line)> reveal;
    std::function<void()> collapseQuietly;
    // Where the pointer is now against the bar and the chevron; none without a chevron window.
    std::function<std::optional<HiddenBarHoverZone>()> zone;
  };

  explicit HiddenBarHover(Hide hide);
  ~HiddenBarHover();
  HiddenBarHover(const HiddenBarHover&) = delete;
  HiddenBarHover& operator=(const HiddenBarHover&) = delete;

  // Watches the pointer while the setting is on and the hide armed; stops watching otherwise.
  void apply();
  // The hide after a manual reveal, after the auto-hide delay; none without a delay or unarmed.
  void armManualAutoHide();
  // Drops a pending hide after a manual reveal.
  void dropManualAutoHide();

  // The pointer watch, while there is one.
  [[nodiscard]] const std::optional<platform::EventMonitor::Token>& monitor() const { return monitor_; }
  // Whether the icons are shown because the pointer rested on the chevron.
  [[nodiscard]] bool revealed() const { return revealed_; }
  // Whether the hide after the pointer left the bar is pending.
  [[nodiscard]] bool hoverHidePending() const { return autoHideTimer_ != nullptr; }
  // Whether the hide after a manual reveal is pending.
  [[nodiscard]] bool manualHidePending() const { return manualAutoHideTimer_ != nullptr; }

  platform::Lifetime& lifetime() { return lifetime_; }

 private:
  void stop();
  void pointerMoved();
  void scheduleAutoHide();
  void manualAutoHideFired();

  Hide hide_;
  std::optional<platform::EventMonitor::Token> monitor_;
  std::shared_ptr<platform::Timer> autoHideTimer_;
  bool revealed_ = false;
  std::shared_ptr<platform::Timer> manualAutoHideTimer_;
  platform::Lifetime lifetime_;
};
