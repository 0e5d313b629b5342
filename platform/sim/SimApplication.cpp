#include "platform/SharedApplication.h"

#include "platform/NotificationCenter.h"
#include "platform/ProcessInfo.h"
#include "platform/Window.h"
#include "platform/Workspace.h"
#include "platform/sim/AXWorld.h"
#include "platform/sim/Desktop.h"
#include "platform/sim/ShellWorld.h"
#include "platform/sim/SimActivation.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace platform {

bool SharedApplication::isActive() {
  sim::Desktop& desktop = sim::Desktop::shared();
  if (const auto override = desktop.ui().appActiveOverride) return *override;
  return desktop.frontmostPid() == ProcessInfo::processIdentifier();
}

}  // namespace platform

namespace sim {
namespace {

// The program coming back to the front gives the keyboard back to the window that gave it up
// when the user clicked away, unless another one took it meanwhile; with none to give it back
// to, its front window takes it.
void restoreKeyWindow() {
  const auto number = std::exchange(ShellWorld::shared().keyWindowGivenUp, std::nullopt);
  if (platform::SharedApplication::keyWindow()) return;
  platform::Window* window = number ? platform::Window::withNumber(*number) : nullptr;
  if (window && window->isVisible()) window->makeKey();
  platform::Window::makeNextWindowKey();
}

// Below the bar: the layers whose windows an application's activation brings forward.
bool ordersWithItsApplication(const SimWindow& window) { return window.layer < platform::WindowLevel::mainMenu; }

// Puts `moved` in front of every other window of its layer in the list (kept front to back).
void insertFrontOfLayer(std::vector<SimWindow>& windows, SimWindow moved) {
  const auto front = std::ranges::find_if(windows, [&](const SimWindow& other) { return other.layer <= moved.layer; });
  windows.insert(front, std::move(moved));
}

}  // namespace

void orderApplicationWindowsFront(pid_t pid) {
  Desktop& desktop = Desktop::shared();
  const auto held = desktop.lock();
  auto& windows = desktop.windows();
  std::vector<SimWindow> moved;
  for (auto it = windows.begin(); it != windows.end();) {
    if (it->ownerPid == pid && ordersWithItsApplication(*it)) {
      moved.push_back(std::move(*it));
      it = windows.erase(it);
    } else {
      ++it;
    }
  }
  // The back one first, so that each one after lands in front of it: their own order stays.
  for (auto it = moved.rbegin(); it != moved.rend(); ++it) insertFrontOfLayer(windows, std::move(*it));
}

void orderWindowFront(std::uint32_t number) {
  Desktop& desktop = Desktop::shared();
  const auto held = desktop.lock();
  auto& windows = desktop.windows();
  const auto found = std::ranges::find(windows, number, &SimWindow::number);
  if (found == windows.end() || !ordersWithItsApplication(*found)) return;
  SimWindow moved = std::move(*found);
  windows.erase(found);
  insertFrontOfLayer(windows, std::move(moved));
}

void bringToFront(pid_t pid) {
  Desktop& desktop = Desktop::shared();
  const bool wasActive = platform::SharedApplication::isActive();
  const bool changed = desktop.frontmostPid() != pid;
  // The ask box's process remembers who was in front, to give activation back when it closes.
  if (changed && pid == AXWorld::kAskBoxPid) noteAskBoxActivated(desktop.frontmostPid());
  desktop.setFrontmostPid(pid);
  desktop.ui().appActiveOverride.reset();
  // The application coming forward brings its windows in front of the others'.
  if (changed) orderApplicationWindowsFront(pid);
  const bool isActive = platform::SharedApplication::isActive();
  auto& center = platform::NotificationCenter::shared();
  if (changed) {
    platform::ValueDictionary info;
    info["pid"] = platform::Value(static_cast<std::int64_t>(pid));
    center.post(platform::Notification{platform::Workspace::kDidActivateApplicationNotification, "", info});
  }
  if (wasActive != isActive) platform::Window::applicationActivationChanged(isActive);
  if (wasActive && !isActive) center.post(platform::SharedApplication::kDidResignActiveNotification);
  if (!wasActive && isActive) {
    restoreKeyWindow();
    center.post(platform::SharedApplication::kDidBecomeActiveNotification);
  }
}

}  // namespace sim
