// Letting clicks through the cover while a press on a drawn icon is replayed onto the real item.

#include "menu-bar/DodiRerCoverController.h"

#include "menu-bar/DodiRerCoverPanel.h"
#include "platform/Window.h"
#include "platform/WindowServer.h"

#include <algorithm>

void DodiRerCoverController::beginClickThrough() {
  if (panel) panel->setIgnoresMouseEvents(true);
  for (auto& [display, mirror] : mirrors) {
    if (mirror.panel) mirror.panel->setIgnoresMouseEvents(true);
  }
}

void DodiRerCoverController::endClickThrough() {
  // A cover paused for a solid bar stays out of the way, unless the full-screen cover shows.
  if (panel) panel->setIgnoresMouseEvents(suspendedForSolidBar && !fullScreenCoverShown);
  for (auto& [display, mirror] : mirrors) {
    if (mirror.panel) mirror.panel->setIgnoresMouseEvents(suspendedForSolidBar);
  }
}

std::optional<std::uint32_t> DodiRerCoverController::clickThroughDestination(platform::Point global) const {
  if (!shownRegion || !panel || !panel->ignoresMouseEvents()) return std::nullopt;
  const std::vector<DodiRerCoverPanel*> own = coverPanels();
  const auto isCoverPanel = [&own](std::uint32_t number) {
    return std::ranges::any_of(own, [number](const DodiRerCoverPanel* each) {
      return each && each->windowNumber() != 0 && each->windowNumber() == number;
    });
  };
  // Front to back, as the window server hands a click down: the first window under the point
  // that takes mouse events gets it.
  for (const platform::WindowInfo& window : platform::WindowServer::windowList(platform::WindowListOption::onScreenOnly)) {
    if (window.alpha <= 0 || !window.bounds.contains(global)) continue;
    if (const platform::Window* ours = platform::Window::withNumber(window.number); ours && ours->ignoresMouseEvents()) {
      continue;
    }
    if (isCoverPanel(window.number)) return std::nullopt;
    return window.number;
  }
  return std::nullopt;
}
