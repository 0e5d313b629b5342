// Letting clicks through the cover while a press on a drawn icon is replayed onto the real item.

#include "menu-bar/cover/ClickThrough.h"

#include "menu-bar/cover/DodiRerCoverPanel.h"
#include "platform/Screen.h"
#include "platform/Window.h"
#include "platform/WindowServer.h"

#include <algorithm>
#include <utility>

ClickThrough::ClickThrough(Needs needs) : needs_(std::move(needs)) {}

void ClickThrough::begin() {
  if (auto* panel = needs_.coverPanel()) panel->setIgnoresMouseEvents(true);
  for (const auto& [display, mirror] : needs_.copies) {
    if (mirror.panel) mirror.panel->setIgnoresMouseEvents(true);
  }
}

void ClickThrough::end() {
  // A cover paused for a solid bar stays out of the way, unless the full-screen cover shows.
  if (auto* panel = needs_.coverPanel()) {
    panel->setIgnoresMouseEvents(needs_.suspendedForSolidBar() && !needs_.fullScreenCoverShown());
  }
  for (const auto& [display, mirror] : needs_.copies) {
    if (mirror.panel) mirror.panel->setIgnoresMouseEvents(needs_.suspendedForSolidBar());
  }
}

std::optional<std::uint32_t> ClickThrough::destination(platform::Point global) const {
  const auto* panel = needs_.coverPanel();
  if (!needs_.coverShown() || !panel || !panel->ignoresMouseEvents()) return std::nullopt;
  // Posted clicks count y down from the primary display's top; windows count it up from its foot.
  const auto screens = platform::Screens::all();
  const auto primary = std::ranges::find_if(
      screens, [](const platform::Screen& screen) { return screen.frame.origin == platform::Point{0, 0}; });
  const std::optional<platform::Screen> holder = primary != screens.end() ? std::optional(*primary) : platform::Screens::main();
  if (!holder) return std::nullopt;
  const platform::Point appKit{global.x, holder->frame.height() - global.y};
  const std::uint32_t number = platform::WindowServer::windowNumberAt(appKit, 0);
  if (number < 1 || number == panel->windowNumber()) return std::nullopt;
  const bool isCopy = std::ranges::any_of(needs_.copies, [number](const auto& entry) {
    return entry.second.panel && entry.second.panel->windowNumber() == number;
  });
  if (isCopy) return std::nullopt;
  return number;
}
