#include "platform/sim/FullScreenWorld.h"

#include "platform/MainQueue.h"
#include "platform/NotificationCenter.h"
#include "platform/ProcessInfo.h"
#include "platform/Spaces.h"
#include "platform/Window.h"
#include "platform/sim/Desktop.h"
#include "platform/sim/DesktopRenderer.h"
#include "platform/sim/ShellWorld.h"
#include "platform/sim/SimActivation.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace sim {
namespace {

using platform::Rect;

// Full-screen applications paint their bars in colours of their own; each name keeps one.
constexpr std::array<platform::Color, 6> kAppColours = {
    platform::Color::rgb(36, 52, 71),  platform::Color::rgb(142, 45, 62), platform::Color::rgb(33, 102, 84),
    platform::Color::rgb(84, 62, 140), platform::Color::rgb(176, 98, 32), platform::Color::rgb(28, 84, 148),
};

platform::Color colourFor(const std::string& name) {
  std::uint32_t hash = 2166136261u;  // FNV-1a: the same colour on every run
  for (const unsigned char c : name) hash = (hash ^ c) * 16777619u;
  return kAppColours[hash % kAppColours.size()];
}

platform::Color darker(platform::Color colour) {
  return platform::Color{colour.red * 0.8, colour.green * 0.8, colour.blue * 0.8, colour.alpha};
}

double primaryHeight(Desktop& desktop) {
  const auto& displays = desktop.displays();
  return displays.empty() ? 0 : displays.front().frame.height();
}

const Display* displayNumbered(Desktop& desktop, std::uint32_t number, std::size_t* index = nullptr) {
  const auto& displays = desktop.displays();
  for (std::size_t i = 0; i < displays.size(); ++i) {
    if (displays[i].number != number) continue;
    if (index) *index = i;
    return &displays[i];
  }
  return nullptr;
}

// The bar world's name for a display's own windows.
std::string displayKey(Desktop& desktop, std::uint32_t number) {
  std::size_t index = 0;
  const Display* display = displayNumbered(desktop, number, &index);
  if (!display) return {};
  return display->uuid.empty() ? "#" + std::to_string(index) : display->uuid;
}

double barHeightOf(const Display& display) {
  return std::isfinite(display.barHeight) ? std::max(display.barHeight, 0.0) : 0;
}

SimWindow* windowNumbered(Desktop& desktop, std::uint32_t number) {
  auto& windows = desktop.windows();
  const auto found = std::ranges::find(windows, number, &SimWindow::number);
  return found == windows.end() ? nullptr : &*found;
}

void insertByLayer(std::vector<SimWindow>& windows, SimWindow window) {
  const auto front = std::find_if(windows.begin(), windows.end(),
                                  [&](const SimWindow& other) { return other.layer <= window.layer; });
  windows.insert(front, std::move(window));
}

bool isOwnAllSpacesWindow(Desktop& desktop, const SimWindow& window) {
  if (window.ownerPid != platform::ProcessInfo::processIdentifier()) return false;
  if (desktop.bar().systemWindow(window.number)) return false;  // the program's bar items stay in the bar
  const platform::Window* own = platform::Window::withNumber(window.number);
  return own && (own->collectionBehavior() & platform::CollectionBehavior::canJoinAllSpaces) != 0;
}

}  // namespace

FullScreenWorld& FullScreenWorld::shared() {
  static FullScreenWorld world;
  return world;
}

void FullScreenWorld::reset() {
  spaces_.clear();
  nextSpace_ = 2;
  parked_.clear();
  desktopFrontmost_.reset();
  slide_.reset();
  ++generation_;  // slide steps still queued do nothing
}

double FullScreenWorld::Slide::offset() const {
  return sign * width * (1.0 - static_cast<double>(step) / kSlideSteps);
}

const FullScreenWorld::Space* FullScreenWorld::space(std::uint64_t number) const {
  const auto found = std::ranges::find(spaces_, number, &Space::number);
  return found == spaces_.end() ? nullptr : &*found;
}

FullScreenWorld::Space* FullScreenWorld::mutableSpace(std::uint64_t number) {
  const auto found = std::ranges::find(spaces_, number, &Space::number);
  return found == spaces_.end() ? nullptr : &*found;
}

const FullScreenWorld::Space* FullScreenWorld::spaceOfDisplay(std::uint32_t display) const {
  const auto found = std::ranges::find(spaces_, display, &Space::display);
  return found == spaces_.end() ? nullptr : &*found;
}

const FullScreenWorld::Space* FullScreenWorld::shownOn(const Display& display) const {
  const Space* current = space(ShellWorld::shared().currentSpace);
  if (!current || display.number != current->display) return nullptr;
  return current;
}

std::uint64_t FullScreenWorld::enter(Desktop& desktop, pid_t pid, std::uint32_t displayNumber) {
  const auto held = desktop.lock();
  const auto& processes = desktop.processes();
  const auto process = std::ranges::find(processes, pid, &SimProcess::pid);
  const Display* display = displayNumbered(desktop, displayNumber);
  if (process == processes.end() || !display) return 0;
  for (const Space& known : spaces_) {
    if (known.pid == pid && known.display == displayNumber) return known.number;
  }
  Space space;
  space.number = nextSpace_++;
  space.display = displayNumber;
  space.pid = pid;
  space.colour = colourFor(process->name);
  const Rect frame = platform::ScreenSpace::globalFromAppKit(display->frame, primaryHeight(desktop));
  const double barHeight = barHeightOf(*display);

  SimWindow app;
  app.number = desktop.nextWindowNumber();
  app.ownerPid = pid;
  app.ownerName = process->name;
  app.bundleIdentifier = process->bundleIdentifier;
  app.name = process->name;
  app.bounds = frame;
  app.space = space.number;
  app.onScreen = false;
  app.fill = space.colour;
  space.appWindow = app.number;

  SimWindow strip = app;
  strip.number = desktop.nextWindowNumber();
  strip.name = "";
  strip.bounds = Rect::make(frame.minX(), frame.minY(), frame.width(), kStripHeight);
  strip.alpha = 0;
  strip.fill = darker(space.colour);
  space.stripWindow = strip.number;

  SimWindow bar;
  bar.number = desktop.nextWindowNumber();
  bar.ownerPid = BarWorld::kWindowServerPid;
  bar.ownerName = "Window Server";
  bar.layer = 24;
  bar.name = BarWorld::kBarWindowName;
  bar.bounds = Rect::make(frame.minX(), frame.minY() - barHeight, frame.width(), barHeight);
  bar.space = space.number;
  bar.onScreen = false;
  bar.draw = [displayNumber, colour = space.colour](double scale) {
    return DesktopRenderer::renderFullScreenBar(Desktop::shared(), displayNumber, colour, scale);
  };
  space.barWindow = bar.number;

  insertByLayer(desktop.windows(), std::move(app));
  insertByLayer(desktop.windows(), std::move(strip));
  insertByLayer(desktop.windows(), std::move(bar));
  desktop.record("full screen " + std::to_string(pid) + " on display " + std::to_string(displayNumber) + " as Space " +
                 std::to_string(space.number));
  spaces_.push_back(space);
  return space.number;
}

bool FullScreenWorld::switchTo(Desktop& desktop, std::uint64_t number) {
  if (number != kDesktopSpace && !space(number)) return false;
  ShellWorld& shell = ShellWorld::shared();
  const std::uint64_t old = shell.currentSpace;
  if (number == old) return true;
  const Space* incoming = space(number);
  const Space* outgoing = space(old);
  std::uint32_t display = incoming ? incoming->display : outgoing ? outgoing->display : 0;
  if (display == 0 && !desktop.displays().empty()) display = desktop.displays().front().number.value_or(0);
  double width = 0;
  if (const Display* shown = displayNumbered(desktop, display)) width = shown->frame.width();
  {
    const auto held = desktop.lock();
    shell.currentSpace = number;
    if (Space* left = mutableSpace(old)) left->barDown = false;
    // The Space further right slides in from the right.
    slide_ = Slide{++generation_, display, number, 0, number > old ? 1 : -1, width};
    showSpaces(desktop);
  }
  desktop.record("space " + std::to_string(number));
  scheduleSlide(slide_->generation);
  // A full-screen Space brings its application forward; the desktop gets back the one it had.
  if (incoming) {
    if (!outgoing) desktopFrontmost_ = desktop.frontmostPid();
    bringToFront(incoming->pid);
    return true;
  }
  const auto back = desktopFrontmost_;
  desktopFrontmost_.reset();
  const bool running = back && std::ranges::any_of(desktop.processes(), [&](const SimProcess& p) { return p.pid == *back; });
  if (running || (back && *back == platform::ProcessInfo::processIdentifier())) {
    bringToFront(*back);
  } else {
    desktop.setFrontmostPid(std::nullopt);
  }
  return true;
}

void FullScreenWorld::scheduleSlide(std::uint64_t generation) {
  for (int step = 1; step <= kSlideSteps; ++step) {
    (void)platform::MainQueue::asyncAfter(step * kSlideSeconds / kSlideSteps,
                                          [generation, step] { FullScreenWorld::shared().slideStep(generation, step); });
  }
}

void FullScreenWorld::slideStep(std::uint64_t generation, int step) {
  if (!slide_ || slide_->generation != generation) return;
  slide_->step = step;
  if (step < kSlideSteps) return;
  Desktop& desktop = Desktop::shared();
  const std::uint64_t arrived = slide_->incoming;
  slide_.reset();
  if (const Space* shown = space(arrived)) {
    const auto held = desktop.lock();
    placeBar(desktop, *shown);
  }
  followPointer(desktop);
  platform::NotificationCenter::shared().post(platform::Spaces::kActiveSpaceDidChangeNotification);
}

void FullScreenWorld::showSpaces(Desktop& desktop) {
  const std::uint64_t current = ShellWorld::shared().currentSpace;
  unparkDesktopWindows(desktop);
  for (const Space& each : spaces_) {
    const bool shown = each.number == current;
    for (const std::uint32_t number : {each.appWindow, each.stripWindow}) {
      if (SimWindow* window = windowNumbered(desktop, number)) window->onScreen = shown;
    }
    placeBar(desktop, each);
  }
  // The program's windows: those that join every Space come along, the others stay on theirs.
  for (auto& window : desktop.windows()) {
    if (window.ownerPid != platform::ProcessInfo::processIdentifier() || window.space == 0) continue;
    if (desktop.bar().systemWindow(window.number)) continue;
    const platform::Window* own = platform::Window::withNumber(window.number);
    if (!own || !own->isVisible()) continue;
    if (isOwnAllSpacesWindow(desktop, window)) window.space = current;
    window.onScreen = window.space == current;
  }
  if (const Space* shown = space(current)) parkDesktopWindows(desktop, *shown);
  desktop.bar().markDirty();
}

void FullScreenWorld::parkDesktopWindows(Desktop& desktop, const Space& shown) {
  const Display* display = displayNumbered(desktop, shown.display);
  if (!display) return;
  const Rect frame = platform::ScreenSpace::globalFromAppKit(display->frame, primaryHeight(desktop));
  const std::string key = displayKey(desktop, shown.display);
  const pid_t own = platform::ProcessInfo::processIdentifier();
  for (auto& window : desktop.windows()) {
    if (!window.onScreen || window.ownerPid == own || window.space != kDesktopSpace) continue;
    if (const auto role = desktop.bar().systemWindow(window.number)) {
      // The bars' items and the overflow pile belong to every Space; the display's desktop
      // picture and desktop bar do not.
      const bool desktopsOwn = role->role == SystemWindowRole::wallpaper || role->role == SystemWindowRole::menuBar;
      if (!desktopsOwn || role->displayKey != key) continue;
    } else if (!window.bounds.intersects(frame)) {
      continue;
    }
    window.onScreen = false;
    parked_.insert(window.number);
  }
}

void FullScreenWorld::unparkDesktopWindows(Desktop& desktop) {
  for (const std::uint32_t number : parked_) {
    if (SimWindow* window = windowNumbered(desktop, number)) window->onScreen = true;
  }
  parked_.clear();
}

void FullScreenWorld::afterBarSync(Desktop& desktop) {
  const Space* shown = space(ShellWorld::shared().currentSpace);
  if (!shown) return;
  const std::string key = displayKey(desktop, shown->display);
  for (auto& window : desktop.windows()) {
    const auto role = desktop.bar().systemWindow(window.number);
    if (!role || role->displayKey != key) continue;
    if (role->role != SystemWindowRole::wallpaper && role->role != SystemWindowRole::menuBar) continue;
    if (!window.onScreen) continue;
    window.onScreen = false;
    parked_.insert(window.number);
  }
}

void FullScreenWorld::placeBar(Desktop& desktop, const Space& space) {
  const Display* display = displayNumbered(desktop, space.display);
  if (!display) return;
  const Rect frame = platform::ScreenSpace::globalFromAppKit(display->frame, primaryHeight(desktop));
  const double barHeight = barHeightOf(*display);
  const bool shown = space.number == ShellWorld::shared().currentSpace;
  // While its Space slides in the bar is listed in place, moved by the slide's offset.
  const bool slidingIn = shown && slide_ && slide_->incoming == space.number;
  const bool down = shown && space.barDown && !slidingIn;
  if (SimWindow* bar = windowNumbered(desktop, space.barWindow)) {
    const double top = down || slidingIn ? frame.minY() : frame.minY() - barHeight;
    bar->bounds = Rect::make(frame.minX(), top, frame.width(), barHeight);
    bar->onScreen = down || slidingIn;
  }
  if (SimWindow* strip = windowNumbered(desktop, space.stripWindow)) {
    const double top = down ? frame.minY() + barHeight : frame.minY();
    strip->bounds = Rect::make(frame.minX(), top, frame.width(), kStripHeight);
    strip->alpha = down ? 1 : 0;
  }
}

void FullScreenWorld::followPointer(Desktop& desktop) {
  if (slide_) return;
  Space* current = mutableSpace(ShellWorld::shared().currentSpace);
  if (!current) return;
  const Display* display = displayNumbered(desktop, current->display);
  if (!display) return;
  const Rect frame = platform::ScreenSpace::globalFromAppKit(display->frame, primaryHeight(desktop));
  const platform::Point pointer = desktop.pointer();
  const bool onDisplay = pointer.x >= frame.minX() && pointer.x < frame.maxX() && pointer.y >= frame.minY() &&
                         pointer.y < frame.maxY();
  const double fromTop = pointer.y - frame.minY();
  // Down from the top row; it stays down while the pointer is on the bar or the strip under it.
  const double reach = current->barDown ? barHeightOf(*display) + kStripHeight : 1;
  const bool down = onDisplay && fromTop < reach;
  if (down == current->barDown) return;
  current->barDown = down;
  {
    const auto held = desktop.lock();
    placeBar(desktop, *current);
  }
  desktop.record(std::string("full-screen bar ") + (down ? "down" : "up"));
}

bool FullScreenWorld::shiftsDuringSlide(const SimWindow& window) const {
  if (!slide_) return false;
  Desktop& desktop = Desktop::shared();
  if (const Space* incoming = space(slide_->incoming)) {
    if (window.number == incoming->appWindow || window.number == incoming->stripWindow ||
        window.number == incoming->barWindow) {
      return true;
    }
  } else if (const auto role = desktop.bar().systemWindow(window.number);
             role && role->role == SystemWindowRole::menuBar && role->displayKey == displayKey(desktop, slide_->display)) {
    return true;
  }
  return isOwnAllSpacesWindow(desktop, window);
}

platform::Rect FullScreenWorld::listedBounds(const SimWindow& window) const {
  if (!shiftsDuringSlide(window)) return window.bounds;
  return window.bounds.offsetBy(slide_->offset(), 0);
}

}  // namespace sim
