#include "platform/SharedApplication.h"

#include "platform/NotificationCenter.h"
#include "platform/ProcessInfo.h"
#include "platform/Window.h"
#include "platform/Workspace.h"
#include "platform/sim/AXWorld.h"
#include "platform/sim/Desktop.h"
#include "platform/sim/ShellWorld.h"
#include "platform/sim/SimActivation.h"

#include <utility>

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
// when the user clicked away, unless another one took it meanwhile.
void restoreKeyWindow() {
  const auto number = std::exchange(ShellWorld::shared().keyWindowGivenUp, std::nullopt);
  if (!number || platform::SharedApplication::keyWindow()) return;
  platform::Window* window = platform::Window::withNumber(*number);
  if (window && window->isVisible()) window->makeKey();
}

}  // namespace

void bringToFront(pid_t pid) {
  Desktop& desktop = Desktop::shared();
  const bool wasActive = platform::SharedApplication::isActive();
  const bool changed = desktop.frontmostPid() != pid;
  // The ask box's process remembers who was in front, to give activation back when it closes.
  if (changed && pid == AXWorld::kAskBoxPid) noteAskBoxActivated(desktop.frontmostPid());
  desktop.setFrontmostPid(pid);
  desktop.ui().appActiveOverride.reset();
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
