#pragma once

#include <cstdint>

namespace platform {

// The run loop's modes. A menu that tracks runs the loop in `eventTracking`, so items
// scheduled for `defaultMode` wait until it ends; `common` items run in both.
enum class RunLoopMode : std::uint8_t { defaultMode, eventTracking, common };

inline bool modeAccepts(RunLoopMode scheduledFor, RunLoopMode running) {
  return scheduledFor == RunLoopMode::common || running == RunLoopMode::common || scheduledFor == running;
}

}  // namespace platform
