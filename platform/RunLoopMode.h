#pragma once

#include <cstdint>

namespace platform {

// The run loop's modes, one bit each. A menu that tracks runs the loop in `eventTracking` and a
// modal session (an alert, a modal window) in `modalPanel`, so items scheduled for
// `defaultMode` wait until they end. An item may be scheduled for several modes at once
// (`defaultMode | eventTracking`); `common` is the set of all three, as the system's common
// modes are.
enum class RunLoopMode : std::uint8_t {
  defaultMode = 1,
  eventTracking = 2,
  modalPanel = 4,
  common = defaultMode | eventTracking | modalPanel,
};

constexpr RunLoopMode operator|(RunLoopMode a, RunLoopMode b) {
  return static_cast<RunLoopMode>(static_cast<std::uint8_t>(a) | static_cast<std::uint8_t>(b));
}

// Whether an item scheduled for `scheduledFor` runs while the loop runs in `running`.
constexpr bool modeAccepts(RunLoopMode scheduledFor, RunLoopMode running) {
  return (static_cast<std::uint8_t>(scheduledFor) & static_cast<std::uint8_t>(running)) != 0;
}

}  // namespace platform
