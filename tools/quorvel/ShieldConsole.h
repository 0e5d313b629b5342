#pragma once

#include "tools/quorvel/Console.h"

// The Screen Recording grant from the console: `recording on|off` grants or withdraws it on
// the simulated desktop, as the user would in System Settings. `output` prints one line.
void addShieldCommands(Console& console, Console::Output output);
