#pragma once

#include "tools/quorvel/Console.h"

#include <functional>

class DodiRerManagerController;

// The console's pick of a hidden item: `pick BUNDLE [DETAIL]` opens another application's
// item the way a row of the chevron's drop-down does. The census is read first; a hidden item
// of the owner is preferred, and a detail narrows the choice. `manager` gives the running
// program's manager; `output` prints one line.
void addPickCommands(Console& console, Console::Output output, std::function<DodiRerManagerController&()> manager);
