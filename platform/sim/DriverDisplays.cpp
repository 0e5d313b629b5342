// The display arrangement as a person changes it in the system's settings: which display holds
// the bar, and windows that fill a whole display.

#include "platform/sim/Driver.h"

#include "platform/Screen.h"

#include <algorithm>

namespace sim {

bool Driver::makeMainDisplay(std::uint32_t number) {
  {
    const auto held = desktop_.lock();
    auto& displays = desktop_.displays();
    const auto chosen = std::ranges::find_if(displays, [&](const Display& each) { return each.number == number; });
    if (chosen == displays.end()) return false;
    const platform::Point origin = chosen->frame.origin;
    for (auto& each : displays) each.frame.origin = {each.frame.origin.x - origin.x, each.frame.origin.y - origin.y};
    std::rotate(displays.begin(), chosen, chosen + 1);
  }
  desktop_.record("display main " + std::to_string(number));
  screensChanged();
  return true;
}

bool Driver::unplugDisplay(std::uint32_t number) {
  {
    const auto held = desktop_.lock();
    auto& displays = desktop_.displays();
    const auto gone = std::ranges::find_if(displays, [&](const Display& each) { return each.number == number; });
    if (gone == displays.end()) return false;
    const bool heldOrigin = gone->frame.origin == platform::Point{0, 0};
    displays.erase(gone);
    if (heldOrigin && !displays.empty()) {
      const platform::Point origin = displays.front().frame.origin;
      for (auto& each : displays) each.frame.origin = {each.frame.origin.x - origin.x, each.frame.origin.y - origin.y};
    }
  }
  desktop_.record("display removed " + std::to_string(number));
  screensChanged();
  return true;
}

std::uint32_t Driver::addScreenFillingWindow(std::uint32_t number, int layer, double alpha) {
  const auto front = desktop_.frontmostPid();
  const auto bounds = platform::Screens::displayBounds(number);
  if (!front || !bounds) return 0;
  return addAppWindow(*front, *bounds, layer, alpha, "Filler");
}

}  // namespace sim
