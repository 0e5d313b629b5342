#pragma once

#include "tools/quorvel/Console.h"

#include <functional>

class AppDelegate;

// The console's switches for the diagnostics folder: `diag on|off` makes or removes the "ON"
// marker, and `render text|panel|drill` leaves the marker that asks for that look. The text
// look is also asked for at once (and again each second while its marker waits for
// diagnostics to read as on), with the manager's chevron menu when there is a manager.
void addDiagCommands(Console& console, Console::Output output, std::function<AppDelegate&()> app);
