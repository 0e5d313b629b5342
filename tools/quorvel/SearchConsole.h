#pragma once

#include "tools/quorvel/Console.h"

#include <functional>

class AppDelegate;

// Quick search: `search [TEXT]` opens the panel as the hot key does (when it is closed), types
// TEXT on the keyboard ("\s" stands for a space) and lists the rows the panel shows.
void addSearchCommands(Console& console, Console::Output output, std::function<AppDelegate&()> delegate);
