#pragma once

#include "tools/quorvel/Console.h"

// The console's bar colours: `desktop reveal|back` has the system reveal the desktop or bring
// it back; `dimdark N on|off` makes display N's dark bar darker while it is inactive. A click on
// another display's bar moves the active bar there at once, the status items half a second
// later. `output` prints one line.
void addColourCommands(Console& console, Console::Output output);
