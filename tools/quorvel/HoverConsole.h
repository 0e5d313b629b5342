#pragma once

#include "tools/quorvel/Console.h"

// The console's switches of the hover reveal and auto-hide: `hover on|off` writes
// settings.declutterHoverRevealEnabled and tells the settings store's hover callback;
// `autohide N` (0 to 5) writes settings.declutterAutoHideSeconds. `output` prints one line.
void addHoverCommands(Console& console, Console::Output output);
