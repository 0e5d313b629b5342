#pragma once

#include "tools/quorvel/Console.h"

#include <functional>

class DodiRerManagerController;

// The pile bar from the console: `pilebar` prints the key and the name of each cell of the small
// bar under the system's overflow arrow, or "none" while it is not shown. `manager` gives the
// running program's manager; `output` prints one line.
void addPileCommands(Console& console, Console::Output output, std::function<DodiRerManagerController&()> manager);
