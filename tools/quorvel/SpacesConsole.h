#pragma once

#include "tools/quorvel/Console.h"

// The console's full-screen Spaces: `fullscreen NAME` puts the application launched as NAME
// into full screen on the first display (its own Space); `space N` switches to Space N
// (1 is the desktop), with the slide. `output` prints one line.
void addSpacesCommands(Console& console, Console::Output output);
