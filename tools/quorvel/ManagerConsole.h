#pragma once

#include "tools/quorvel/Console.h"

#include <functional>

class AppDelegate;

// The hide manager from the console: `hide`, `reveal`, `showall`, `hotkey` and `wake`. Each
// gives the manager a moment to settle its deferred steps, then prints one line: what was
// asked and whether the other applications' icons are hidden or shown, or the title of the
// notice a refused hide raised. `app` gives the running program's delegate.
void addManagerCommands(Console& console, Console::Output output, std::function<AppDelegate&()> app);
