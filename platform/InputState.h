#pragma once

#include "platform/Event.h"
#include "platform/Geometry.h"

#include <cstdint>
#include <optional>

namespace platform {

// What the application knows about input right now.
namespace InputState {
// The event being handled, if any.
std::optional<Event> currentEvent();
// The pointer in screen coordinates (AppKit space: bottom-left of the primary screen, y up).
Point mouseLocation();
// Bit 0 the left button, bit 1 the right, bit 2 and up the others.
std::uint32_t pressedMouseButtons();
}  // namespace InputState

}  // namespace platform
