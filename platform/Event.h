#pragma once

#include "platform/Geometry.h"
#include "platform/Time.h"

#include <cstdint>
#include <optional>
#include <string>

namespace platform {

// Input event kinds with the raw numbers the system gives them.
enum class EventType : std::uint32_t {
  leftMouseDown = 1,
  leftMouseUp = 2,
  rightMouseDown = 3,
  rightMouseUp = 4,
  mouseMoved = 5,
  leftMouseDragged = 6,
  rightMouseDragged = 7,
  mouseEntered = 8,
  mouseExited = 9,
  keyDown = 10,
  keyUp = 11,
  flagsChanged = 12,
  appKitDefined = 13,
  systemDefined = 14,
  applicationDefined = 15,
  periodic = 16,
  cursorUpdate = 17,
  scrollWheel = 22,
  otherMouseDown = 25,
  otherMouseUp = 26,
  otherMouseDragged = 27,
};

// Which kinds of event a monitor wants: one bit per raw type.
using EventMask = std::uint64_t;
constexpr EventMask eventMask(EventType type) { return EventMask{1} << static_cast<std::uint32_t>(type); }

// Modifier keys held during an event, with the system's bit values.
namespace ModifierFlag {
constexpr std::uint64_t capsLock = 1u << 16;
constexpr std::uint64_t shift = 1u << 17;
constexpr std::uint64_t control = 1u << 18;
constexpr std::uint64_t option = 1u << 19;
constexpr std::uint64_t command = 1u << 20;
constexpr std::uint64_t numericPad = 1u << 21;
constexpr std::uint64_t help = 1u << 22;
constexpr std::uint64_t function = 1u << 23;
// The system's device-independent mask: the high sixteen bits, with caps lock, the keypad,
// help and fn among them; the low sixteen say which physical key (left or right Shift).
// "Exactly Command" against this mask fails while caps lock is on.
constexpr std::uint64_t deviceIndependent = 0xFFFF0000u;
// The four keys a user holds for a shortcut; caps lock, the keypad, help and fn do not count.
constexpr std::uint64_t shiftControlOptionCommand = shift | control | option | command;
}  // namespace ModifierFlag

// Virtual key codes of the keys the program looks at.
namespace KeyCode {
constexpr std::uint16_t a = 0;
constexpr std::uint16_t v = 9;
constexpr std::uint16_t returnKey = 36;
constexpr std::uint16_t tab = 48;
constexpr std::uint16_t space = 49;
constexpr std::uint16_t deleteKey = 51;
constexpr std::uint16_t escape = 53;
constexpr std::uint16_t keypadEnter = 76;
constexpr std::uint16_t home = 115;
constexpr std::uint16_t pageUp = 116;
constexpr std::uint16_t forwardDelete = 117;
constexpr std::uint16_t end = 119;
constexpr std::uint16_t pageDown = 121;
constexpr std::uint16_t leftArrow = 123;
constexpr std::uint16_t rightArrow = 124;
constexpr std::uint16_t downArrow = 125;
constexpr std::uint16_t upArrow = 126;
}  // namespace KeyCode

// The low-level event behind an application event, and what event taps see and posting
// takes, with the integer fields we read or write.
struct SystemEvent {
  static constexpr int kMouseEventNumber = 0;
  static constexpr int kMouseEventClickState = 1;
  static constexpr int kKeyboardEventAutorepeat = 8;
  static constexpr int kKeyboardEventKeycode = 9;
  static constexpr int kSourceUnixProcessID = 41;
  static constexpr int kSourceUserData = 42;
  static constexpr int kSourceStateID = 45;
  static constexpr int kWindowUnderMousePointerThatCanHandleThisEvent = 92;

  SystemEvent() = default;
  SystemEvent(std::int64_t sourcePid, std::int64_t stateID) : sourceUnixProcessID(sourcePid), sourceStateID(stateID) {}

  std::int64_t sourceUnixProcessID = 0;  // 0 for hardware
  std::int64_t sourceStateID = 0;
  std::uint32_t type = 0;                // raw EventType
  Point location;                        // global space (top-left, y down)
  std::uint64_t timestamp = 0;           // system uptime in nanoseconds
  std::uint64_t flags = 0;               // ModifierFlag bits
  std::int64_t mouseEventNumber = 0;
  std::int64_t clickState = 0;
  std::int64_t sourceUserData = 0;
  std::int64_t windowUnderPointer = 0;
  // Key events: the virtual key, whether the key is held down and repeating, the text a
  // posted event types in place of what the keyboard layout gives (UTF-16 units), and the
  // characters the layout gave (empty for a dead key), and what it gives with Shift alone.
  std::uint16_t keyCode = 0;
  bool autorepeat = false;
  std::u16string unicodeString;
  std::string characters;
  std::string charactersIgnoringModifiers;

  // The value of an integer field by its number; fields we do not carry read as 0.
  std::int64_t integerValueField(int field) const {
    switch (field) {
      case kMouseEventNumber: return mouseEventNumber;
      case kMouseEventClickState: return clickState;
      case kKeyboardEventAutorepeat: return autorepeat ? 1 : 0;
      case kKeyboardEventKeycode: return keyCode;
      case kSourceUnixProcessID: return sourceUnixProcessID;
      case kSourceUserData: return sourceUserData;
      case kSourceStateID: return sourceStateID;
      case kWindowUnderMousePointerThatCanHandleThisEvent: return windowUnderPointer;
      default: return 0;
    }
  }
  // Fields we do not carry ignore the write.
  void setIntegerValueField(int field, std::int64_t value) {
    switch (field) {
      case kMouseEventNumber: mouseEventNumber = value; break;
      case kMouseEventClickState: clickState = value; break;
      case kKeyboardEventAutorepeat: autorepeat = value != 0; break;
      case kKeyboardEventKeycode: keyCode = static_cast<std::uint16_t>(value); break;
      case kSourceUnixProcessID: sourceUnixProcessID = value; break;
      case kSourceUserData: sourceUserData = value; break;
      case kSourceStateID: sourceStateID = value; break;
      case kWindowUnderMousePointerThatCanHandleThisEvent: windowUnderPointer = value; break;
      default: break;
    }
  }
};

// One input event as the application sees it.
struct Event {
  EventType type = EventType::mouseMoved;
  int windowNumber = 0;
  Point locationInWindow;          // AppKit space of the window
  TimeInterval timestamp = 0;      // system uptime when it happened
  std::optional<SystemEvent> systemEvent;  // absent for events the application made itself
  std::uint16_t keyCode = 0;               // key events
  std::uint64_t modifierFlags = 0;         // ModifierFlag bits
  std::string characters = {};             // key events: what the key types
  // Key events: what the key types with no modifier but Shift (Option-Y types "¥" but gives
  // "y" here; Shift-Command-Y gives "Y"). Key equivalents match against this.
  std::string charactersIgnoringModifiers = {};
  int clickCount = 0;                      // mouse events
  double scrollingDeltaY = 0;              // scroll-wheel events: points, positive scrolls up
  double scrollingDeltaX = 0;              // scroll-wheel events: points, positive scrolls left

  bool isMouseButtonEvent() const {
    switch (type) {
      case EventType::leftMouseDown:
      case EventType::leftMouseUp:
      case EventType::rightMouseDown:
      case EventType::rightMouseUp:
      case EventType::otherMouseDown:
      case EventType::otherMouseUp:
        return true;
      default:
        return false;
    }
  }

  std::uint32_t rawType() const { return static_cast<std::uint32_t>(type); }
};

}  // namespace platform
