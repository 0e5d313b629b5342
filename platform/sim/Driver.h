#pragma once

#include "platform/Geometry.h"
#include "platform/Time.h"
#include "platform/sim/Desktop.h"

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace sim {

enum class MouseButton { left, right, other };

// The handle tests and the console use to change the simulated world and watch it.
class Driver {
 public:
  explicit Driver(Desktop& desktop = Desktop::shared()) : desktop_(desktop) {}

  // Puts the world, virtual time, the home and the stores back to a fresh start.
  static void resetWorldForTesting(const std::string& home, platform::Date start = 0.0);

  void advance(platform::TimeInterval seconds);
  void runUntilIdle();

  std::uint32_t addDisplay(platform::Rect frame, double scale = 2, std::string name = "Display");
  void removeDisplay(std::uint32_t number);
  pid_t launchApp(const std::string& bundleIdentifier, const std::string& name);
  void quitApp(pid_t pid);
  void setOSVersion(int major, int minor = 0) { desktop_.setOSVersion(major, minor); }
  void queueOpenAnswer(OpenAnswer answer) { desktop_.queueOpenAnswer(std::move(answer)); }

  // Input state the application reads: the event being handled, the pointer (global space)
  // and the pressed mouse buttons.
  void setCurrentEvent(std::optional<platform::Event> event) { desktop_.setCurrentEvent(std::move(event)); }
  void movePointer(platform::Point global) { desktop_.setPointer(global); }
  void setPressedMouseButtons(std::uint32_t mask) { desktop_.setPressedMouseButtons(mask); }

  // Writes a PNG picture of the display at `displayIndex` (in system order); the error says why not.
  [[nodiscard]] std::expected<void, std::string> snapshotPng(std::size_t displayIndex, const std::string& path);

  // The login item: its status as the system reports it, and failures of register and
  // unregister (none clears them).
  void setLoginItemStatus(platform::LoginItem::Status status) { desktop_.loginItem().status = status; }
  void setLoginItemRegisterNeedsApproval(bool on) { desktop_.loginItem().registerNeedsApproval = on; }
  void failLoginItemRegister(std::optional<std::string> error) { desktop_.loginItem().registerFailure = std::move(error); }
  void failLoginItemUnregister(std::optional<std::string> error) {
    desktop_.loginItem().unregisterFailure = std::move(error);
  }

  // Input through the window server, stamped with the current uptime. A modal tracker (a menu
  // that tracks) takes events first; then a mouse event goes to the front window under the
  // pointer: the program's own windows see it through the local monitors and then the window,
  // other processes' windows and the bare desktop through the global monitors. A key goes to
  // the program's key window while the program is active or the key window is a
  // non-activating panel, else to the global monitors (only while trusted for Accessibility).
  void postMouseMove(platform::Point global);
  void postMouseDown(platform::Point global, MouseButton button = MouseButton::left, std::uint64_t modifiers = 0);
  void postMouseUp(platform::Point global, MouseButton button = MouseButton::left, std::uint64_t modifiers = 0);
  void postClick(platform::Point global, MouseButton button = MouseButton::left, std::uint64_t modifiers = 0);
  void postKey(std::uint16_t keyCode, std::string characters = "", std::uint64_t modifiers = 0);
  void postScroll(platform::Point global, double deltaY);

  // The system's look and the program's standing.
  void setDarkMode(bool dark);
  void setAccessibilityTrusted(bool trusted) { desktop_.ui().accessibilityTrusted = trusted; }
  // Brings a process (the program's own pid too) to the front, as a click on it would.
  void activateApp(pid_t pid);
  void setAppActiveOverride(std::optional<bool> active) { desktop_.ui().appActiveOverride = active; }

  const std::vector<std::string>& happenings() const { return desktop_.happenings(); }
  Desktop& desktop() { return desktop_; }

 private:
  Desktop& desktop_;
};

}  // namespace sim
