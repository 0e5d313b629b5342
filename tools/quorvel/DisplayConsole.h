#pragma once

#include "tools/quorvel/Console.h"

// The console's displays and pointer: `display add W H` adds a display right of the others,
// top edges aligned; `activebar N` puts the active bar (the one that shows the status items)
// on display N; `move X Y` moves the pointer to a global point as a real move would.
// `output` prints one line.
void addDisplayCommands(Console& console, Console::Output output);
