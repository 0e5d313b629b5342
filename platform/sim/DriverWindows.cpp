#include "platform/sim/Driver.h"

#include "platform/sim/ShellWorld.h"

#include <algorithm>

namespace sim {
namespace {

SimWindow* windowNumbered(Desktop& desktop, std::uint32_t number) {
  auto& windows = desktop.windows();
  const auto found = std::find_if(windows.begin(), windows.end(), [&](const SimWindow& w) { return w.number == number; });
  return found == windows.end() ? nullptr : &*found;
}

}  // namespace

std::uint32_t Driver::addAppWindow(pid_t owner, platform::Rect global, int layer, double alpha, const std::string& name) {
  const auto& processes = desktop_.processes();
  const auto process = std::find_if(processes.begin(), processes.end(), [&](const SimProcess& p) { return p.pid == owner; });
  if (process == processes.end()) return 0;
  SimWindow window;
  window.number = desktop_.nextWindowNumber();
  window.ownerPid = owner;
  window.ownerName = process->name;
  window.bundleIdentifier = process->bundleIdentifier;
  window.layer = layer;
  window.bounds = global;
  window.alpha = alpha;
  window.name = name;
  // An application opens its windows on the Space the user is on.
  window.space = ShellWorld::shared().currentSpace;
  return insertFrontOfLayer(std::move(window));
}

bool Driver::setWindowFrame(std::uint32_t number, platform::Rect global) {
  const auto held = desktop_.lock();
  SimWindow* window = windowNumbered(desktop_, number);
  if (!window) return false;
  window->bounds = global;
  return true;
}

bool Driver::setWindowAlpha(std::uint32_t number, double alpha) {
  const auto held = desktop_.lock();
  SimWindow* window = windowNumbered(desktop_, number);
  if (!window) return false;
  window->alpha = alpha;
  return true;
}

}  // namespace sim
