// The bar looks the colour matching meets: a clear bar ground, the system's grey drawn over a
// display's desktop picture, and Control Center's panel.

#include "platform/sim/Driver.h"

#include "platform/sim/AXWorld.h"
#include "platform/sim/BarWorld.h"

#include <algorithm>

namespace sim {

namespace {

constexpr const char* kControlCenterPanelName = "Control Center panel";

}  // namespace

void Driver::setBarGround(std::uint32_t number, BarGround ground) {
  Display* shown = display(number);
  if (!shown) return;
  BarLook look = shown->look;
  look.material = ground;
  setBarLook(number, look);
}

void Driver::setGreyBar(std::uint32_t number, std::optional<std::array<int, 3>> grey) {
  Display* shown = display(number);
  if (!shown) return;
  BarLook look = shown->look;
  if (grey) {
    for (int& channel : *grey) channel = std::clamp(channel, 0, 255);
  }
  look.grey = grey;
  setBarLook(number, look);
}

bool Driver::controlCenterOpen() const { return desktop_.ax().windowCount(BarWorld::kControlCenterPid) > 0; }

void Driver::setControlCenterOpen(bool open) {
  if (open == controlCenterOpen()) return;
  const pid_t pid = BarWorld::kControlCenterPid;
  auto& processes = desktop_.processes();
  if (std::ranges::none_of(processes, [pid](const SimProcess& p) { return p.pid == pid; })) {
    SimProcess agent{pid, BarWorld::kControlCenterBundleIdentifier, "ControlCenter",
                     "/System/Library/CoreServices/ControlCenter.app"};
    agent.role = BundleRole::agent;
    agent.activationPolicy = platform::ActivationPolicy::accessory;
    processes.push_back(std::move(agent));
  }
  if (open) {
    // The panel hangs below the first display's bar at its right end.
    const auto& displays = desktop_.displays();
    const platform::Rect first = displays.empty() ? platform::Rect::make(0, 0, 1440, 900) : displays.front().frame;
    const double barHeight = displays.empty() ? 24 : displays.front().barHeight;
    addAppWindow(pid, platform::Rect::make(first.maxX() - 340, barHeight + 6, 320, 400), 101, 1,
                 kControlCenterPanelName);
    desktop_.ax().setWindowCount(pid, 1);
    return;
  }
  const auto held = desktop_.lock();
  std::erase_if(desktop_.windows(),
                [pid](const SimWindow& w) { return w.ownerPid == pid && w.name == kControlCenterPanelName; });
  desktop_.ax().setWindowCount(pid, 0);
}

}  // namespace sim
