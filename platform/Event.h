#pragma once

#include "platform/Geometry.h"
#include "platform/Time.h"

#include <cstdint>
#include <optional>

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

// The low-level event behind an application event, with the integer fields we read.
struct SystemEvent {
  static constexpr int kSourceUnixProcessID = 41;
  static constexpr int kSourceStateID = 45;

  std::int64_t sourceUnixProcessID = 0;  // 0 for hardware
  std::int64_t sourceStateID = 0;

  // The value of an integer field by its number; fields we do not carry read as 0.
  std::int64_t integerValueField(int field) const {
    if (field == kSourceUnixProcessID) return sourceUnixProcessID;
    if (field == kSourceStateID) return sourceStateID;
    return 0;
  }
};

// One input event as the application sees it.
struct Event {
  EventType type = EventType::mouseMoved;
  int windowNumber = 0;
  Point locationInWindow;          // AppKit space of the window
  TimeInterval timestamp = 0;      // system uptime when it happened
  std::optional<SystemEvent> systemEvent;  // absent for events the application made itself

  std::uint32_t rawType() const { return static_cast<std::uint32_t>(type); }
};

}  // namespace platform
