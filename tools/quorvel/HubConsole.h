#pragma once

#include "tools/quorvel/Console.h"

#include <functional>

class AppDelegate;

// The console's view of the hub: `panel hub [FILE.png]` clicks the hub item where the user sees
// it, lists the drop-down of the features folded into it and pictures the screen. Other
// `panel` words go on to the `panel` command registered before. `app` gives the running
// delegate; `output` prints one line.
void addHubCommands(Console& console, Console::Output output, std::function<AppDelegate&()> app);
