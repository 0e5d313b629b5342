#pragma once

#include "tools/quorvel/Console.h"

#include <functional>

class AppDelegate;

// The Apps launcher: `panel apps [FILE.png]` clicks the Apps item as the user would and lists
// the panel's rows (and pictures the main display); other `panel` words go to the command that
// was there before. The simulated disk gets a few sample applications to list.
void addAppsCommands(Console& console, Console::Output output, std::function<AppDelegate&()> delegate);
