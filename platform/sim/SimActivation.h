#pragma once

#include <cstdint>
#include <sys/types.h>

namespace sim {

// Makes `pid` the frontmost process as the system does: the workspace announces the
// activation, and the program hears when it becomes or stops being the active application.
void bringToFront(pid_t pid);
// The window server's ordering below the bar: every window of `pid` in front of the others of
// its layer, their own order kept; or one window in front of its layer.
void orderApplicationWindowsFront(pid_t pid);
void orderWindowFront(std::uint32_t number);

}  // namespace sim
