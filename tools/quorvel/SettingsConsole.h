#pragma once

#include "tools/quorvel/Console.h"

#include <functional>

class AppDelegate;

// `settings [PANE] [FILE.png]` opens the settings window through the delegate on the pane of
// that case name (General by default), prints the sidebar and what the pane shows, and writes a
// picture of the first display when a file is given. `app` gives the running program's delegate.
void addSettingsCommands(Console& console, Console::Output output, std::function<AppDelegate&()> app);
