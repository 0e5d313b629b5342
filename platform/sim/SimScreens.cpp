#include "platform/Screen.h"

#include "platform/sim/Desktop.h"

namespace platform {

std::vector<Screen> Screens::all() {
  std::vector<Screen> out;
  for (const auto& display : sim::Desktop::shared().displays()) {
    Rect visible = display.frame;
    visible.size.height -= display.barHeight;
    out.push_back(Screen{display.number, display.frame, visible, display.scale, display.uuid, display.name});
  }
  return out;
}

std::uint32_t Screens::mainDisplayID() {
  for (const auto& display : sim::Desktop::shared().displays()) {
    if (display.frame.origin == Point{0, 0} && display.number) return *display.number;
  }
  const auto& displays = sim::Desktop::shared().displays();
  return displays.empty() || !displays.front().number ? 0 : *displays.front().number;
}

}  // namespace platform
