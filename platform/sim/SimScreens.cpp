/*
 * Describes the simulated desktop's displays as screens and looks them up by ID. Stored frames are
 * in AppKit coordinates, with y going up; displayBounds and displaysWithRect convert them to
 * global space with the height of the first display in the list, so its place there matters. A
 * display may lack a number: all() still lists it, but no lookup by ID finds it.
 */
#include "platform/Screen.h"

#include "platform/RunLoop.h"
#include "platform/SharedApplication.h"
#include "platform/Window.h"
#include "platform/sim/Desktop.h"
#include "platform/sim/FullScreenWorld.h"

namespace platform {
namespace {

double primaryHeight() {
  const auto& displays = sim::Desktop::shared().displays();
  return displays.empty() ? 0 : displays.front().frame.height();
}

}  // namespace

std::vector<Screen> Screens::all() {
  // A replay's thread asks for the screens while the main thread may change them.
  const auto held = sim::Desktop::shared().lock();
  std::vector<Screen> out;
  for (const auto& display : sim::Desktop::shared().displays()) {
    Rect visible = display.frame;
    // The origin is the bottom edge, so a smaller height takes the band off the top: a 900 high
    // frame with a bar of 24 keeps its minY and has 876 visible.
    visible.size.height -= display.barHeight;
    // A full-screen Space reserves no band for the bar.
    if (sim::FullScreenWorld::shared().shownOn(display)) visible = display.frame;
    Screen screen;
    screen.number = display.number;
    screen.frame = display.frame;
    screen.visibleFrame = visible;
    screen.backingScaleFactor = display.scale;
    screen.uuid = display.uuid;
    screen.name = display.name;
    if (display.notchWidth > 0) {
      screen.safeAreaTopInset = display.barHeight;
      // The notch is centred on the display: a middle at 756 and a width of 200 put its right edge
      // at 856.
      screen.notchRightEdge = display.frame.midX() + display.notchWidth / 2;
    }
    screen.colorSpace = display.colorSpace;
    screen.barHeight = display.barHeight;
    out.push_back(std::move(screen));
  }
  return out;
}

// The display at the origin comes first wherever it is in the list; without a numbered one there,
// the first display's number is used. 0 means there is no ID to give.
std::uint32_t Screens::mainDisplayID() {
  const auto held = sim::Desktop::shared().lock();
  for (const auto& display : sim::Desktop::shared().displays()) {
    if (display.frame.origin == Point{0, 0} && display.number) return *display.number;
  }
  const auto& displays = sim::Desktop::shared().displays();
  return displays.empty() || !displays.front().number ? 0 : *displays.front().number;
}

std::optional<Screen> Screens::main() {
  // The screen the user works on: the key window's. Windows belong to the main thread.
  if (RunLoop::main().isMainThread()) {
    if (const Window* key = SharedApplication::keyWindow()) {
      if (auto screen = key->screen()) return screen;
    }
  }
  // Each of these two calls takes the lock for itself, so the displays may change in between. If
  // the ID is not in the copied list, the first copied screen is returned.
  const auto screens = all();
  const std::uint32_t mainID = mainDisplayID();
  for (const auto& screen : screens) {
    if (screen.number == mainID) return screen;
  }
  if (screens.empty()) return std::nullopt;
  return screens.front();
}

std::optional<Rect> Screens::displayBounds(std::uint32_t displayID) {
  for (const auto& display : sim::Desktop::shared().displays()) {
    if (display.number == displayID) return ScreenSpace::globalFromAppKit(display.frame, primaryHeight());
  }
  return std::nullopt;
}

std::vector<std::uint32_t> Screens::displaysWithRect(const Rect& global, std::size_t maxDisplays) {
  std::vector<std::uint32_t> out;
  for (const auto& display : sim::Desktop::shared().displays()) {
    if (out.size() >= maxDisplays) break;
    if (!display.number) continue;
    if (ScreenSpace::globalFromAppKit(display.frame, primaryHeight()).intersects(global)) out.push_back(*display.number);
  }
  return out;
}

// An empty UUID counts as none.
std::optional<std::string> Screens::displayUUID(std::uint32_t displayID) {
  for (const auto& display : sim::Desktop::shared().displays()) {
    if (display.number == displayID && !display.uuid.empty()) return display.uuid;
  }
  return std::nullopt;
}

bool Screens::isBuiltin(std::uint32_t displayID) {
  const auto held = sim::Desktop::shared().lock();
  for (const auto& display : sim::Desktop::shared().displays()) {
    if (display.number == displayID) return display.builtIn;
  }
  return false;
}

}  // namespace platform
