#pragma once

#include "tools/quorvel/Console.h"

// The bar looks the colour matching meets: `grey DISPLAY on [R G B] | off` draws the system's
// grey over a display's desktop picture (or takes it away), `material DISPLAY clear|system`
// sets the bar's ground, `controlcenter open|close` opens or closes Control Center's panel.
// `output` prints one line.
void addLooksCommands(Console& console, Console::Output output);
