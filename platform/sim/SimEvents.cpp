// Input routing of the simulated window server: the Driver's post… calls.

#include "platform/Appearance.h"
#include "platform/EventMonitor.h"
#include "platform/MainMenu.h"
#include "platform/Menu.h"
#include "platform/ProcessInfo.h"
#include "platform/RunLoop.h"
#include "platform/SharedApplication.h"
#include "platform/SystemEvents.h"
#include "platform/Window.h"
#include "platform/sim/Driver.h"
#include "platform/sim/UsKeyboardLayout.h"
#include "platform/sim/FullScreenWorld.h"
#include "platform/sim/InputWorld.h"
#include "platform/sim/ShellWorld.h"
#include "platform/sim/SimActivation.h"
#include "platform/sim/SimRowDrag.h"

#include <algorithm>
#include <cmath>
#include <unicode/unistr.h>

namespace sim {
namespace {

using platform::Event;
using platform::EventType;
using platform::Point;

double primaryHeight(Desktop& desktop) {
  return desktop.displays().empty() ? 0 : desktop.displays().front().frame.height();
}

const SimWindow* windowAt(Desktop& desktop, Point global) { return InputWorld::windowAt(desktop, global); }

// Whether one of the program's windows that is not opaque shows nothing at the point: a
// popover's clear margin, say. The window server lets a click there through to what is below.
bool seeThroughAt(const SimWindow& window, Point global) {
  if (window.ownerPid != platform::ProcessInfo::processIdentifier() || !window.draw) return false;
  const platform::Window* own = platform::Window::withNumber(window.number);
  // Windows in the bar's band (its item windows, covers laid over the bar) take clicks over
  // their whole frame: they ask for the mouse on purpose.
  const bool inBarBand = own && own->level() >= platform::WindowLevel::statusBar && own->level() < platform::WindowLevel::popUpMenu;
  if (!own || own->isOpaque() || inBarBand) return false;
  const auto picture = window.draw(1);
  if (!picture) return false;
  const int x = static_cast<int>(std::floor(global.x - window.bounds.minX()));
  const int y = static_cast<int>(std::floor(global.y - window.bounds.minY()));
  if (x < 0 || y < 0 || x >= picture->width() || y >= picture->height()) return false;
  return picture->pixel(x, y).a == 0;
}

// The front window under the point that takes a click: as `windowAt`, past clear parts of the
// program's own see-through windows.
const SimWindow* windowTakingClickAt(Desktop& desktop, Point global) {
  for (const SimWindow& window : desktop.windows()) {
    if (!window.onScreen || window.ignoresMouse || window.alpha <= 0) continue;
    if (!window.bounds.contains(global)) continue;
    if (seeThroughAt(window, global)) continue;
    return &window;
  }
  return nullptr;
}

// A window's own space: bottom-left of the window, y up.
Point inWindow(const SimWindow& window, Point global) {
  return Point{global.x - window.bounds.minX(), window.bounds.maxY() - global.y};
}

Event makeEvent(Desktop& desktop, EventType type, Point global, std::uint64_t modifiers) {
  Event event;
  event.type = type;
  event.timestamp = platform::RunLoop::main().uptime();
  event.locationInWindow = platform::ScreenSpace::appKitFromGlobal(global, primaryHeight(desktop));
  event.modifierFlags = modifiers;
  event.systemEvent = platform::SystemEvent{};
  return event;
}

// The application's view of an event that came through the stream.
Event makeEvent(Desktop& desktop, const platform::SystemEvent& system) {
  Event event = makeEvent(desktop, static_cast<EventType>(system.type), system.location, system.flags);
  event.timestamp = static_cast<double>(system.timestamp) / 1e9;
  event.systemEvent = system;
  if (event.isMouseButtonEvent()) event.clickCount = static_cast<int>(std::clamp<std::int64_t>(system.clickState, 1, 1000));
  return event;
}

// Runs `deliver` with the event as the application's current event.
template <typename F>
void asCurrent(Desktop& desktop, const Event& event, F deliver) {
  const auto outer = desktop.currentEvent();
  desktop.setCurrentEvent(event);
  deliver();
  desktop.setCurrentEvent(outer);
}

// A click in a normal window of another process brings that process forward with its windows,
// the clicked one in front, and the program's key window gives up the keyboard.
void clickElsewhere(Desktop& desktop, const SimWindow* target) {
  if (!target || target->layer >= platform::WindowLevel::mainMenu) return;
  if (platform::Window* key = platform::SharedApplication::keyWindow()) {
    ShellWorld::shared().keyWindowGivenUp = key->windowNumber();
    key->resignKey();
  }
  const bool known = std::ranges::any_of(desktop.processes(), [&](const auto& p) { return p.pid == target->ownerPid; });
  if (!known) return;
  const std::uint32_t clicked = target->number;
  bringToFront(target->ownerPid);
  orderWindowFront(clicked);
}

// The stream already moved the pointer.
void deliverButton(Desktop& desktop, const platform::SystemEvent& system) {
  const EventType type = static_cast<EventType>(system.type);
  const Point global = system.location;
  Event screenEvent = makeEvent(desktop, system);
  if (platform::EventMonitor::runTracker(screenEvent)) return;
  const SimWindow* target = windowTakingClickAt(desktop, global);
  const pid_t own = platform::ProcessInfo::processIdentifier();
  // The program's own menus on the bar it owns are its own to track (the bar's window may not
  // be listed yet: nothing has looked at the bar since it changed).
  if (type == EventType::leftMouseDown) {
    const auto role = target ? desktop.bar().systemWindow(target->number) : std::nullopt;
    const bool onBar = target ? role && role->role == SystemWindowRole::menuBar : true;
    if (onBar && desktop.bar().openOwnMenuAt(desktop, global)) return;
  }
  if (!target || target->ownerPid != own) {
    const std::uint32_t number = target ? target->number : 0;
    asCurrent(desktop, screenEvent, [&] { platform::EventMonitor::deliverGlobal(screenEvent); });
    const SimWindow* still = nullptr;
    for (const SimWindow& window : desktop.windows()) {
      if (window.number == number) still = &window;
    }
    const bool isDown = type == EventType::leftMouseDown || type == EventType::rightMouseDown ||
                        type == EventType::otherMouseDown;
    if (isDown) clickElsewhere(desktop, still);
    // A window of another process that takes its own clicks (the system's ask box) hears them.
    for (const SimWindow& window : desktop.windows()) {
      if (window.number != number || number == 0 || !window.onEvent) continue;
      Event local = screenEvent;
      local.windowNumber = static_cast<int>(number);
      local.locationInWindow = inWindow(window, global);
      const auto handler = window.onEvent;
      asCurrent(desktop, local, [&] { handler(local); });
      break;
    }
    return;
  }
  Event event = screenEvent;
  event.windowNumber = static_cast<int>(target->number);
  event.locationInWindow = inWindow(*target, global);
  const std::uint32_t number = target->number;
  const auto handler = target->onEvent;
  asCurrent(desktop, event, [&] {
    const auto passed = platform::EventMonitor::runLocal(event);
    if (!passed || !handler) return;
    handler(*passed);
  });
  // A click in one of the program's windows makes the program active, unless the window is a
  // panel that takes clicks without that.
  const bool isDown = type == EventType::leftMouseDown || type == EventType::rightMouseDown;
  const auto* window = platform::Window::withNumber(number);
  if (isDown && window && window->clickActivatesApplication() && !platform::SharedApplication::isActive()) bringToFront(own);
}

EventType downType(MouseButton button) {
  switch (button) {
    case MouseButton::left: return EventType::leftMouseDown;
    case MouseButton::right: return EventType::rightMouseDown;
    case MouseButton::other: return EventType::otherMouseDown;
  }
  return EventType::leftMouseDown;
}

EventType upType(MouseButton button) {
  switch (button) {
    case MouseButton::left: return EventType::leftMouseUp;
    case MouseButton::right: return EventType::rightMouseUp;
    case MouseButton::other: return EventType::otherMouseUp;
  }
  return EventType::leftMouseUp;
}

std::uint32_t buttonBit(MouseButton button) {
  return button == MouseButton::left ? 1u : button == MouseButton::right ? 2u : 4u;
}

void deliverMove(Desktop& desktop, const platform::SystemEvent& system) {
  const Point global = system.location;
  // The window server moves a full-screen Space's bar before anyone hears of the move.
  FullScreenWorld::shared().followPointer(desktop);
  Event screenEvent = makeEvent(desktop, system);
  if (platform::EventMonitor::runTracker(screenEvent)) return;
  const SimWindow* target = windowAt(desktop, global);
  const pid_t own = platform::ProcessInfo::processIdentifier();
  // Moves go to the active application, not to the window under the pointer: while the
  // program is in the background, a move over its own bar items or panels reaches its global
  // monitors like any other.
  if (target && target->ownerPid == own && platform::SharedApplication::isActive()) {
    Event event = screenEvent;
    event.windowNumber = static_cast<int>(target->number);
    event.locationInWindow = inWindow(*target, global);
    asCurrent(desktop, event, [&] { (void)platform::EventMonitor::runLocal(event); });
  } else {
    asCurrent(desktop, screenEvent, [&] { platform::EventMonitor::deliverGlobal(screenEvent); });
  }
  // Every shown window of the program hears where the pointer is, for its tracking areas; the
  // one under it says which cursor shows.
  platform::Cursor cursor = platform::Cursor::arrow;
  for (platform::Window* window : platform::Window::all()) {
    if (!window->isVisible()) continue;
    const platform::Rect frame = window->frame();
    const Point onScreen = screenEvent.locationInWindow;
    const bool over = window->windowNumber() != 0 && target && target->number == window->windowNumber() &&
                      frame.contains(onScreen);
    Event event = screenEvent;
    event.windowNumber = static_cast<int>(window->windowNumber());
    event.locationInWindow = window->convertPointFromScreen(onScreen);
    asCurrent(desktop, event, [&] {
      window->trackPointer(over ? std::optional<Point>(event.locationInWindow) : std::nullopt, event);
    });
    if (over) cursor = window->cursorUnderPointer();
  }
  InputWorld::shared().setCursorShown(cursor);
}

// A move with a button held: a tracker (a menu, a scroller's knob) takes it; else the
// monitors hear it as they hear moves.
void deliverDrag(Desktop& desktop, const platform::SystemEvent& system) {
  Event screenEvent = makeEvent(desktop, system);
  if (platform::EventMonitor::runTracker(screenEvent)) return;
  const SimWindow* target = windowAt(desktop, system.location);
  const pid_t own = platform::ProcessInfo::processIdentifier();
  if (target && target->ownerPid == own && platform::SharedApplication::isActive()) {
    Event event = screenEvent;
    event.windowNumber = static_cast<int>(target->number);
    event.locationInWindow = inWindow(*target, system.location);
    asCurrent(desktop, event, [&] { (void)platform::EventMonitor::runLocal(event); });
  } else {
    asCurrent(desktop, screenEvent, [&] { platform::EventMonitor::deliverGlobal(screenEvent); });
  }
}

// A key that came through the stream: a tracking menu first; then the program's key window
// while the program is active or the key window is a non-activating panel; else the global
// monitors (only while trusted for Accessibility) and the text that has the keyboard in the
// front application. Key-ups change nothing anyone looks at.
void deliverKey(Desktop& desktop, const platform::SystemEvent& system) {
  if (system.type != static_cast<std::uint32_t>(EventType::keyDown)) return;
  const auto made = platform::SystemEvents::applicationEvent(system);
  if (!made) return;
  Event event = *made;
  if (platform::EventMonitor::runTracker(event)) return;
  platform::Window* key = platform::SharedApplication::keyWindow();
  auto* panel = dynamic_cast<platform::Panel*>(key);
  const bool appActive = platform::SharedApplication::isActive();
  const bool toOwnWindow = key && key->isVisible() && (appActive || (panel && panel->isNonactivating()));
  if (!toOwnWindow && !appActive) {
    if (desktop.isGranted(Permission::accessibility)) {
      asCurrent(desktop, event, [&] { platform::EventMonitor::deliverGlobal(event); });
    }
    const auto front = desktop.frontmostPid();
    auto& texts = InputWorld::shared().keyboard().focusedTexts;
    // The front application's window that takes its own keys (the system's ask box) has them.
    if (front && *front != platform::ProcessInfo::processIdentifier()) {
      for (const SimWindow& window : desktop.windows()) {
        if (window.ownerPid != *front || !window.onScreen || window.layer != 0 || !window.onEvent) continue;
        const auto handler = window.onEvent;
        asCurrent(desktop, event, [&] { handler(event); });
        return;
      }
    }
    if (front && *front != platform::ProcessInfo::processIdentifier()) {
      if (const auto found = texts.find(*front); found != texts.end()) found->second.take(system);
    }
    return;
  }
  if (toOwnWindow) {
    event.windowNumber = static_cast<int>(key->windowNumber());
    event.locationInWindow = key->convertPointFromScreen(event.locationInWindow);
  }
  const std::uint32_t number = toOwnWindow ? key->windowNumber() : 0;
  asCurrent(desktop, event, [&] {
    const auto passed = platform::EventMonitor::runLocal(event);
    if (!passed) return;
    platform::Window* window = number == 0 ? nullptr : platform::Window::withNumber(number);
    // Key equivalents: the key window first, then the main menu, as the application routes them.
    if (window && window->performKeyEquivalent(*passed)) return;
    if (appActive) {
      if (platform::Menu* menu = platform::MainMenu::current(); menu && menu->performKeyEquivalent(*passed)) return;
    }
    if (window) window->sendEvent(*passed);
  });
}

// Hardware input enters the window server's stream, which hands it back for delivery.
void submitHardware(EventType type, Point global, std::uint64_t modifiers) {
  platform::SystemEvent event;
  event.type = static_cast<std::uint32_t>(type);
  event.location = global;
  event.flags = modifiers;
  InputWorld::shared().submit(event, EventOrigin::hardware);
}

}  // namespace

void installApplicationDelivery(InputWorld& world) {
  world.setApplicationDelivery([](const platform::SystemEvent& event) {
    Desktop& desktop = Desktop::shared();
    if (windowServerTakesCommandDrag(desktop, event)) return;
    if (handDragsRow(desktop, event)) return;
    switch (event.type) {
      case 1: case 2: case 3: case 4: case 25: case 26:
        deliverButton(desktop, event);
        return;
      case 5:
        deliverMove(desktop, event);
        return;
      case 6: case 7: case 27:
        deliverDrag(desktop, event);
        return;
      case 10: case 11:
        deliverKey(desktop, event);
        return;
      default:
        return;
    }
  });
}

void Driver::postMouseDown(Point global, MouseButton button, std::uint64_t modifiers) {
  desktop_.setPressedMouseButtons(desktop_.pressedMouseButtons() | buttonBit(button));
  InputWorld::shared().heldModifiers() = modifiers;
  clickMovesActiveBar(global);
  submitHardware(downType(button), global, modifiers);
}

void Driver::postMouseUp(Point global, MouseButton button, std::uint64_t modifiers) {
  desktop_.setPressedMouseButtons(desktop_.pressedMouseButtons() & ~buttonBit(button));
  submitHardware(upType(button), global, modifiers);
}

// With a button held the hand drags: the moves go out as drags of that button, with the keys
// held at the press.
void Driver::postMouseMove(Point global) {
  const std::uint32_t held = desktop_.pressedMouseButtons();
  const EventType type = (held & 1u)   ? EventType::leftMouseDragged
                         : (held & 2u) ? EventType::rightMouseDragged
                         : (held & 4u) ? EventType::otherMouseDragged
                                       : EventType::mouseMoved;
  submitHardware(type, global, held != 0 ? InputWorld::shared().heldModifiers() : 0);
}

void Driver::postClick(Point global, MouseButton button, std::uint64_t modifiers) {
  postMouseDown(global, button, modifiers);
  postMouseUp(global, button, modifiers);
}

void Driver::postScroll(Point global, double deltaY, double deltaX) {
  InputWorld::shared().noteInput(static_cast<std::uint32_t>(EventType::scrollWheel));
  desktop_.setPointer(global);
  const SimWindow* target = windowAt(desktop_, global);
  if (!target || target->ownerPid != platform::ProcessInfo::processIdentifier() || !target->onEvent) return;
  Event event = makeEvent(desktop_, EventType::scrollWheel, global, 0);
  event.windowNumber = static_cast<int>(target->number);
  event.locationInWindow = inWindow(*target, global);
  event.scrollingDeltaY = std::isfinite(deltaY) ? std::clamp(deltaY, -100000.0, 100000.0) : 0;
  event.scrollingDeltaX = std::isfinite(deltaX) ? std::clamp(deltaX, -100000.0, 100000.0) : 0;
  const auto handler = target->onEvent;
  asCurrent(desktop_, event, [&] { handler(event); });
}

void Driver::postKey(std::uint16_t keyCode, std::string characters, std::uint64_t modifiers) {
  platform::SystemEvent event;
  event.type = static_cast<std::uint32_t>(EventType::keyDown);
  event.location = desktop_.pointer();
  event.flags = modifiers;
  event.keyCode = keyCode;
  event.charactersIgnoringModifiers = UsKeyboardLayout::charactersIgnoringModifiers(keyCode, modifiers, characters);
  event.characters = std::move(characters);
  InputWorld::shared().submit(std::move(event), EventOrigin::hardware);
}

void Driver::setDarkMode(bool dark) {
  if (desktop_.ui().darkMode == dark) return;
  desktop_.ui().darkMode = dark;
  platform::Appearance::noteSystemAppearanceChange();
}

void Driver::setAccentColor(platform::Color accent) {
  if (desktop_.ui().accentColor == accent) return;
  desktop_.ui().accentColor = accent;
  platform::Appearance::noteSystemColorsChange();
}

void Driver::activateApp(pid_t pid) { bringToFront(pid); }

}  // namespace sim

namespace platform {

std::optional<Event> SystemEvents::applicationEvent(const SystemEvent& system) {
  Event event = sim::makeEvent(sim::Desktop::shared(), system);
  event.keyCode = system.keyCode;
  if (system.unicodeString.empty()) {
    event.characters = system.characters;
    event.charactersIgnoringModifiers = system.charactersIgnoringModifiers;
  } else {
    // Text a posted event types stands for both: there is no key behind it to ask.
    icu::UnicodeString(reinterpret_cast<const UChar*>(system.unicodeString.data()),
                       static_cast<std::int32_t>(system.unicodeString.size()))
        .toUTF8String(event.characters);
    event.charactersIgnoringModifiers = event.characters;
  }
  return event;
}

}  // namespace platform
