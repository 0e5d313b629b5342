#pragma once

#include "tools/quorvel/Console.h"

#include <functional>

class DodiRerManagerController;

// The packed cover's request from the console: `plan` builds it from the bar as it stands and
// prints the screen, where the covered stretch starts, the gap cap, the overflow arrow and each
// item with its id, key, frame and route, or says that no request could be made and why.
void addPlanCommands(Console& console, Console::Output output, std::function<DodiRerManagerController&()> manager);
