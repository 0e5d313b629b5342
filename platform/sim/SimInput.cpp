/*
 * Answers for the current event, the pointer and the mouse buttons are read from the shared
 * simulated desktop at each call.
 */
#include "platform/InputState.h"

#include "platform/sim/Desktop.h"

namespace platform {

std::optional<Event> InputState::currentEvent() { return sim::Desktop::shared().currentEvent(); }

Point InputState::mouseLocation() {
  sim::Desktop& desktop = sim::Desktop::shared();
  const auto& displays = desktop.displays();
  // Without displays the height is 0, and the conversion still runs.
  const double primaryHeight = displays.empty() ? 0 : displays.front().frame.height();
  return ScreenSpace::appKitFromGlobal(desktop.pointer(), primaryHeight);
}

std::uint32_t InputState::pressedMouseButtons() { return sim::Desktop::shared().pressedMouseButtons(); }

}  // namespace platform
