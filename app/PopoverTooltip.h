#pragma once

#include "platform/Geometry.h"
#include "platform/WeakRef.h"

#include <memory>
#include <optional>
#include <string>

namespace platform {
class Panel;
class TextField;
class Timer;
class View;
class Window;
}  // namespace platform

// A delayed tooltip in a small child window of the popover or window that asks for it. It
// shows 1.0 s after the first request; moving to another element while it shows (or within
// 0.06 s of leaving one) moves it at once. Owners keep one per popover or window and call
// `hideNow` when it goes away or re-renders.
class PopoverTooltip {
 public:
  static constexpr double kShowDelay = 1.0;
  static constexpr double kHideDelay = 0.06;
  static constexpr int kLevel = 102;  // one above the pop-up menu level

  struct Pending {
    std::string text;
    platform::Rect elementScreenRect;  // AppKit screen space
    platform::Rect screen;             // the visible frame to stay inside
    platform::WeakRef<platform::Window> parent;
  };

  PopoverTooltip();
  ~PopoverTooltip();
  PopoverTooltip(const PopoverTooltip&) = delete;
  PopoverTooltip& operator=(const PopoverTooltip&) = delete;

  // `localRect` is in `view`'s bounds; a view in no window, or an empty text, does nothing.
  void request(const std::string& text, platform::View& view, const platform::Rect& localRect);
  void cancel();
  void hideNow();

  bool isVisible() const { return visible_; }
  const std::optional<Pending>& pending() const { return pending_; }
  platform::Panel& panel() { return *panel_; }
  platform::TextField& label() { return *label_; }

 private:
  void showTimerFired();
  void place();
  void stopShowTimer();
  void stopHideTimer();

  std::unique_ptr<platform::Panel> panel_;
  platform::TextField* label_ = nullptr;
  std::shared_ptr<platform::Timer> showTimer_;
  std::shared_ptr<platform::Timer> hideTimer_;
  bool visible_ = false;
  std::optional<Pending> pending_;
};
