#pragma once

#include "tools/quorvel/Console.h"

#include <functional>

class DodiRerManagerController;

// The overflow shield from the console: `recording on|off` grants or withdraws Screen Recording
// on the simulated desktop, as the user would in System Settings; `shield` makes a fresh shield
// attempt now and tells where the shield stands. `manager` gives the running program's manager;
// `output` prints one line.
void addShieldCommands(Console& console, Console::Output output, std::function<DodiRerManagerController&()> manager);
