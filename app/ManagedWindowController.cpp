/*
 * Owns a platform window and acts as its delegate until destruction. Closing runs the one-shot
 * callback but keeps the window, so it can be shown again later. A controller built with a null
 * window is tolerated throughout.
 */
#include "app/ManagedWindowController.h"

#include "platform/Screen.h"

#include <cmath>

ManagedWindowController::ManagedWindowController(std::unique_ptr<platform::Window> window) : window_(std::move(window)) {
  if (!window_) return;
  window_->setDelegate(this);
  // The unique_ptr owns the window, so one that released itself on closing would leave `window_`
  // dangling.
  window_->setReleasedWhenClosed(false);
}

ManagedWindowController::~ManagedWindowController() {
  if (window_ && window_->delegate() == this) window_->setDelegate(nullptr);
}

void ManagedWindowController::showWindow() {
  if (window_) window_->orderFront();
}

void ManagedWindowController::windowWillClose(platform::Window&) {
  // Taken out first: the callback may run only once, whatever it does.
  auto callback = std::move(onClose_);
  // A moved-from std::function has unspecified contents, so it is emptied by hand. This comes
  // before the call, so a callback installed during it is kept for the next close.
  onClose_ = nullptr;
  if (callback) callback();
}

void ManagedWindowController::fitAndCenterOnDodiRerScreen() {
  if (!window_) return;
  const auto screen = platform::Screens::main();
  if (!screen) return;

  const platform::Rect visible = screen->visibleFrame;
  const platform::Rect frame = window_->frame();
  if (visible.height() < frame.height()) {
    const platform::Rect content = window_->contentRectForFrameRect(
        platform::Rect::make(frame.minX(), frame.minY(), frame.width(), visible.height()));
    window_->setContentSize(platform::Size{content.width(), std::floor(content.height())});
  }
  // Read again because the resize above changes the frame, and centring needs the new size.
  const platform::Rect fitted = window_->frame();
  window_->setFrameOrigin(platform::Point{visible.midX() - fitted.width() / 2, visible.midY() - fitted.height() / 2});
}
