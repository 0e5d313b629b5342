#pragma once

#include "platform/SystemEvents.h"

#include <cstdint>

namespace platform {

// One synthetic key press or release, as the program posts it to type a shortcut into the
// frontmost application.
struct KeystrokeEvent {
  std::uint16_t keyCode = 0;
  bool keyDown = true;
  std::uint64_t flags = 0;  // ModifierFlag bits: exactly the modifiers the key carries
  EventSourceStateID sourceState = EventSourceStateID::combinedSessionState;
};

namespace KeystrokePost {
// Posts the key into the stream at `location`; the system stamps the program's process id and
// the time on it, and it reaches whichever application is frontmost.
void post(EventTapLocation location, const KeystrokeEvent& event);
}  // namespace KeystrokePost

}  // namespace platform
