#include "platform/sim/Driver.h"

#include "platform/WindowServer.h"
#include "platform/sim/FullScreenWorld.h"

namespace sim {

std::uint64_t Driver::enterFullScreen(pid_t pid, std::uint32_t display) {
  const std::uint64_t space = FullScreenWorld::shared().enter(desktop_, pid, display);
  if (space != 0) switchSpace(space);
  return space;
}

void Driver::switchSpace(std::uint64_t n) { (void)FullScreenWorld::shared().switchTo(desktop_, n); }

void Driver::barRevealFollowsPointer() { FullScreenWorld::shared().followPointer(desktop_); }

}  // namespace sim

namespace platform::WindowServer {

std::uint32_t windowNumberAt(Point appKitPoint, std::uint32_t below) {
  const auto& displays = sim::Desktop::shared().displays();
  const double primary = displays.empty() ? 0 : displays.front().frame.height();
  const Point global{appKitPoint.x, primary - appKitPoint.y};
  bool passedBelow = below == 0;
  for (const auto& window : windowList(WindowListOption::onScreenOnly)) {
    if (!passedBelow) {
      passedBelow = window.number == below;
      continue;
    }
    const Rect& bounds = window.bounds;
    if (global.x >= bounds.minX() && global.x < bounds.maxX() && global.y >= bounds.minY() && global.y < bounds.maxY()) {
      return window.number;
    }
  }
  return 0;
}

}  // namespace platform::WindowServer
