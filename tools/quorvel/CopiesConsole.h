#pragma once

#include "tools/quorvel/Console.h"

#include <functional>

class DodiRerCoverController;

// The console's view of the cover's copies on other displays: `copies` lists each copy with its
// frame, whether it shows, and which picture it shows. `output` prints one line.
void addCopiesCommands(Console& console, Console::Output output, std::function<DodiRerCoverController&()> cover);
