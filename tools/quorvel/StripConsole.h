#pragma once

#include "tools/quorvel/Console.h"

#include <functional>

class AppDelegate;

// The console's view of the strip item: `strip` makes it when it is missing (with the Apps and
// Folders slots and the gap from the settings) and lists each slot's rectangle on the bar
// (global points, top-left, y down) with the tool tip shown there; `tip X Y` prints the tool
// tip the pointer resting at a global point would show; `strip off` takes the strip away
// again. `app` gives the running delegate.
void addStripCommands(Console& console, Console::Output output, std::function<AppDelegate&()> app);
