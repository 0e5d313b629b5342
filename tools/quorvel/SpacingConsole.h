#pragma once

#include "tools/quorvel/Console.h"

// The console's status-item spacing: `spacing` prints the spacing in effect; `spacing N`
// writes N (kept within 2...30) as the settings window does, and the bars take it at once.
void addSpacingCommands(Console& console, Console::Output output);
