#pragma once

#include "tools/quorvel/Console.h"

// The console's displays and pointer: `display add W H [X Y]` adds a display, right of the
// others with top edges aligned, or with its bottom-left corner at X, Y (the frame's origin as
// `screens` lists it); `display remove N` takes display N away; `activebar N` puts the active
// bar (the one that shows the status items) on display N; `move X Y` moves the pointer to a
// global point as a real move would. `output` prints one line.
void addDisplayCommands(Console& console, Console::Output output);
