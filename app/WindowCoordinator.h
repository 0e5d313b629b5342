#pragma once

#include "platform/NotificationCenter.h"

#include <functional>
#include <memory>
#include <optional>
#include <set>

class ManagedWindowController;

// Presents the program's managed windows and owns the activation policy: regular (Dock icon
// and menu bar) while one is open, accessory once the last one closes. On macOS 25 and lower
// it also mends a menu bar left stuck with another application by handing activation to the
// Dock for a moment. One per process, created with std::make_shared. Main thread only.
class WindowCoordinator : public std::enable_shared_from_this<WindowCoordinator> {
 public:
  // `raiseAskBoxCoveredSoon` raises the system's permission ask box again shortly if a window
  // we show covers it; the launch code passes the bar capture's operation.
  explicit WindowCoordinator(std::function<void()> raiseAskBoxCoveredSoon = {});
  ~WindowCoordinator();
  WindowCoordinator(const WindowCoordinator&) = delete;
  WindowCoordinator& operator=(const WindowCoordinator&) = delete;

  // Registers and shows the window, taking activation and the keyboard.
  void present(const std::shared_ptr<ManagedWindowController>& controller);
  // The form other code calls, always with no window to replace and the keyboard taken.
  void present(const std::shared_ptr<ManagedWindowController>& controller, ManagedWindowController* inPlaceOf,
               bool takeKeyboard);
  // Shows an already presented window again; the window set and the policy stay as they are.
  void bringForward(const std::shared_ptr<ManagedWindowController>& controller);

  bool isManaging(const ManagedWindowController& controller) const;
  std::size_t windowCount() const { return windows_.size(); }
  const std::set<std::shared_ptr<ManagedWindowController>>& windows() const { return windows_; }
  bool handOverWaitingForTesting() const { return dodiRerResignObserver_.has_value(); }

 private:
  void handOverDodiRerIfStuck(const std::shared_ptr<ManagedWindowController>& controller);
  void stepBackInAfterDodiRerHandOver(ManagedWindowController* controller);
  void closed(ManagedWindowController& controller);

  std::set<std::shared_ptr<ManagedWindowController>> windows_;
  // Present exactly while a menu-bar hand-over waits to be taken back.
  std::optional<platform::NotificationCenter::Token> dodiRerResignObserver_;
  std::function<void()> raiseAskBoxCoveredSoon_;
};
