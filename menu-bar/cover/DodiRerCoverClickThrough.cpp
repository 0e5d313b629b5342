// Letting clicks through the cover while a press on a drawn icon is replayed onto the real item.

#include "menu-bar/cover/DodiRerCoverController.h"

#include "menu-bar/cover/DodiRerCoverPanel.h"
#include "menu-bar/full-screen/FullScreenBarPicture.h"
#include "menu-bar/full-screen/SolidBarPause.h"
#include "platform/Screen.h"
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
  if (panel) panel->setIgnoresMouseEvents(solidBarPause_->suspendedForSolidBar() && !fullScreenBar_->coverShown());
  for (auto& [display, mirror] : mirrors) {
    if (mirror.panel) mirror.panel->setIgnoresMouseEvents(solidBarPause_->suspendedForSolidBar());
  }
}

std::optional<std::uint32_t> DodiRerCoverController::clickThroughDestination(platform::Point global) const {
  if (!shownRegion || !panel || !panel->ignoresMouseEvents()) return std::nullopt;
  // Posted clicks count y down from the primary display's top; windows count it up from its foot.
  const auto screens = platform::Screens::all();
  const auto primary = std::ranges::find_if(
      screens, [](const platform::Screen& screen) { return screen.frame.origin == platform::Point{0, 0}; });
  const std::optional<platform::Screen> holder = primary != screens.end() ? std::optional(*primary) : platform::Screens::main();
  if (!holder) return std::nullopt;
  const platform::Point appKit{global.x, holder->frame.height() - global.y};
  const std::uint32_t number = platform::WindowServer::windowNumberAt(appKit, 0);
  if (number < 1 || number == panel->windowNumber()) return std::nullopt;
  const bool isCopy = std::ranges::any_of(mirrors, [number](const auto& entry) {
    return entry.second.panel && entry.second.panel->windowNumber() == number;
  });
  if (isCopy) return std::nullopt;
  return number;
}
