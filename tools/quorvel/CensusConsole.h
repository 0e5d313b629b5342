#pragma once

#include "tools/quorvel/Console.h"

#include <functional>

class DodiRerManagerController;

// The console's view of the census: `census` (each cache entry), `agent` (the system
// menu-bar agent's overflow control, essential items and menus ends) and `lock on|off`.
// `manager` gives the running program's manager; `output` prints one line.
void addCensusCommands(Console& console, Console::Output output, std::function<DodiRerManagerController&()> manager);
