#pragma once

#include "tools/quorvel/Console.h"

#include <functional>

class DodiRerManagerController;

// The packed cover from the console: `tight on|off` switches Tight Icon Spacing as the setting
// would; `highlight PID N spill|pill|none` draws the Nth item of a process (1 = its first,
// rightmost) opened, as a highlight spilling past its frame, as a pill, or plain; `overlay X Y
// W H` lays another application's window over the bar at that global rectangle. `manager`
// gives the running program's manager; `output` prints one line.
void addTightCommands(Console& console, Console::Output output, std::function<DodiRerManagerController&()> manager);
