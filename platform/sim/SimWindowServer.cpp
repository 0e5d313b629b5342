#include "platform/WindowServer.h"

#include "platform/sim/Desktop.h"
#include "platform/sim/FullScreenWorld.h"

#include <algorithm>

namespace platform {
namespace {

WindowInfo info(const sim::SimWindow& window) {
  WindowInfo out;
  out.number = window.number;
  out.ownerName = window.ownerName;
  out.ownerPid = window.ownerPid;
  if (!window.bundleIdentifier.empty()) out.bundleIdentifier = window.bundleIdentifier;
  out.layer = window.layer;
  out.bounds = window.bounds;
  // A Space sliding in moves some windows as the list reports them.
  out.bounds = sim::FullScreenWorld::shared().listedBounds(window);
  out.alpha = window.alpha;
  out.isOnScreen = window.onScreen;
  out.name = window.name;
  out.space = window.space;
  return out;
}

}  // namespace

std::vector<WindowInfo> WindowServer::windowList(WindowListOption option) {
  sim::Desktop& desktop = sim::Desktop::shared();
  desktop.bar().sync(desktop);
  std::vector<const sim::SimWindow*> ordered;
  for (const auto& window : desktop.windows()) ordered.push_back(&window);
  // Front to back: higher layers first, list order within a layer.
  std::stable_sort(ordered.begin(), ordered.end(), [](const auto* a, const auto* b) { return a->layer > b->layer; });
  std::vector<WindowInfo> out;
  for (const auto* window : ordered) {
    if (option != WindowListOption::all && !window->onScreen) continue;
    if (option == WindowListOption::onScreenExcludingDesktop && window->layer <= WindowLayer::desktopIcon) continue;
    out.push_back(info(*window));
  }
  return out;
}

std::optional<WindowInfo> WindowServer::window(std::uint32_t number) {
  sim::Desktop& desktop = sim::Desktop::shared();
  desktop.bar().sync(desktop);
  for (const auto& window : desktop.windows()) {
    if (window.number == number) return info(window);
  }
  return std::nullopt;
}

}  // namespace platform
