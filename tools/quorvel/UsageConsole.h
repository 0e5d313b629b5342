#pragma once

#include "tools/quorvel/Console.h"

#include <functional>

class AppDelegate;

// The console's view of the usage tracker: `usage refresh` asks for a refresh as the popover's
// refresh button does, and `usage state` prints what the tracker shows and how its refresh
// cycle stands (the Claude reading and its source, the Codex percents, the back-off, the
// failures in a row, the next interval and the last scan). `app` gives the running delegate.
void addUsageCommands(Console& console, Console::Output output, std::function<AppDelegate&()> app);
