#pragma once

#include "tools/quorvel/Console.h"

#include <functional>

class DodiRerManagerController;

// The sweep spacer from the console, reached through the manager's sweep driver: `sweep up`
// raises it, `sweep down` lowers it, and `sweep state` prints its flags. `manager` gives the
// running program's manager; `output` prints one line.
void addSweepCommands(Console& console, Console::Output output, std::function<DodiRerManagerController&()> manager);
