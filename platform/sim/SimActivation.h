#pragma once

#include <sys/types.h>

namespace sim {

// Makes `pid` the frontmost process as the system does: the workspace announces the
// activation, and the program hears when it becomes or stops being the active application.
void bringToFront(pid_t pid);

}  // namespace sim
