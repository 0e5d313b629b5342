#pragma once

#include "tools/quorvel/Console.h"

// `controls`: a read-only look at the program's shown windows, front first, each with its title
// and global frame, then the controls a user can reach in it (buttons, fields, pop-ups, switches,
// segments, sliders, tables) with the global point of each one's visible middle, ready for `click`.
void addControlsCommands(Console& console, Console::Output output);
