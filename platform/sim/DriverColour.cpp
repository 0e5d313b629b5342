// The window server's side of the bars' colours: the active bar moving with a click before
// the status items follow, dimmed dark bars, and the revealed desktop.

#include "platform/sim/Driver.h"

#include "platform/MainQueue.h"
#include "platform/Screen.h"
#include "platform/sim/BarShading.h"

#include <algorithm>

namespace sim {

namespace {

constexpr double kDefaultFollowSeconds = 0.5;

struct ClickFollow {
  std::optional<double> seconds = kDefaultFollowSeconds;
  int generation = 0;  // a later click wins
};

ClickFollow& follow() {
  static ClickFollow state;
  return state;
}

}  // namespace

void Driver::resetColourForTesting() { follow() = ClickFollow{}; }

void Driver::setButtonsFollowClick(std::optional<double> seconds) { follow().seconds = seconds; }

void Driver::clickMovesActiveBar(platform::Point global) {
  auto& displays = desktop_.displays();
  if (displays.size() < 2) return;
  const auto clicked = std::ranges::find_if(displays, [&](const Display& display) {
    if (!display.number) return false;
    const auto bounds = platform::Screens::displayBounds(*display.number);
    return bounds && global.x >= bounds->minX() && global.x < bounds->maxX() && global.y >= bounds->minY() &&
           global.y < bounds->maxY();
  });
  if (clicked == displays.end() || clicked->uuid.empty()) return;
  BarWorld& bar = desktop_.bar();
  const auto& reported = bar.skyLight().reportedIdentifier;
  const std::string active =
      reported ? *reported : platform::Screens::displayUUID(bar.activeDisplay(desktop_)).value_or("");
  if (active == clicked->uuid) return;
  bar.skyLight().reportedIdentifier = clicked->uuid;
  const int generation = ++follow().generation;
  if (!follow().seconds) return;
  platform::MainQueue::asyncAfter(*follow().seconds, [number = *clicked->number, generation] {
    if (follow().generation != generation) return;
    Driver driver;
    driver.desktop().bar().skyLight().reportedIdentifier.reset();
    driver.setActiveBarDisplay(number);
  });
}

void Driver::setBarDimmedDarkens(std::uint32_t number, bool on) {
  if (Display* shown = display(number)) shown->look.dimmedDarkens = on;
}

void Driver::setDesktopRevealed(bool revealed) {
  if (BarShading::desktopRevealed(desktop_) == revealed) return;
  if (revealed) {
    const auto screens = platform::Screens::all();
    if (screens.empty() || !screens.front().number) return;
    const auto bounds = platform::Screens::displayBounds(*screens.front().number);
    if (!bounds) return;
    // Transparent: the desktop shows through; only the bars are drawn differently.
    addOverlayWindow(*bounds, "com.apple.WindowManager", 18, "WindowManager", 0);
    return;
  }
  const auto held = desktop_.lock();
  std::erase_if(desktop_.windows(),
                [](const SimWindow& window) { return window.ownerName == "WindowManager" && window.layer == 18; });
}

}  // namespace sim
