#pragma once

#include "platform/Window.h"

#include <functional>
#include <memory>

// The common base of the program's ordinary titled windows (settings, usage history, mail
// compose and reader, welcome). It is its window's delegate and owns the window, so a window
// closed by any means passes through `windowWillClose` and stays usable afterwards.
// Subclasses are created with std::make_shared; the window coordinator holds them weakly in
// its delayed steps.
class ManagedWindowController : public platform::WindowDelegate,
                                public std::enable_shared_from_this<ManagedWindowController> {
 public:
  explicit ManagedWindowController(std::unique_ptr<platform::Window> window);
  ~ManagedWindowController() override;
  ManagedWindowController(const ManagedWindowController&) = delete;
  ManagedWindowController& operator=(const ManagedWindowController&) = delete;

  platform::Window* window() const { return window_.get(); }

  // Run at most once, when the window is about to close; only the coordinator sets it.
  const std::function<void()>& onClose() const { return onClose_; }
  void setOnClose(std::function<void()> callback) { onClose_ = std::move(callback); }

  // Orders the window in; subclasses may do more.
  virtual void showWindow();
  // Makes the first field first responder; nothing here.
  virtual void focusInitialField() {}
  void windowWillClose(platform::Window& window) override;
  // Fits the window into the main screen's visible area and centres it there.
  virtual void fitAndCenterOnDodiRerScreen();

 private:
  std::unique_ptr<platform::Window> window_;
  std::function<void()> onClose_;
};
