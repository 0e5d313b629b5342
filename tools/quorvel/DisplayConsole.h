#pragma once

#include "tools/quorvel/Console.h"

#include <string>
#include <vector>

// The console's displays and pointer: `display add W H [X Y]` adds a display, right of the
// others with top edges aligned, or with its bottom-left corner at X, Y (the frame's origin as
// `screens` lists it); `display remove N` takes display N away; `activebar N` puts the active
// bar (the one that shows the status items) on display N; `move X Y` moves the pointer to a
// global point as a real move would. `output` prints one line.
void addDisplayCommands(Console& console, Console::Output output);

// `overlay N LAYER`: a window of the front application filling display N at LAYER (0, or the
// bar's 24 to 26 for a window over the bar); answers the line to print.
std::string screenFillingOverlay(const std::vector<std::string>& args);
