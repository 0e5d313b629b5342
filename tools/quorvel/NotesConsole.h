#pragma once

#include "tools/quorvel/Console.h"

#include <functional>

class AppDelegate;

// The simulated Notes and the bridge to it: `notes seed` (four sample notes, Automation
// granted), `notes list` (one list read, a line per row) and `notes access grant|deny|ask`
// (the program's Automation permission for Notes); with the program's Notes feature, `notes open`
// (a click on the Notes status item), `notes hotkey` (the user presses the Notes hot key),
// `notes popover [FILE.png]` (what the popover shows, with a picture of the first display) and
// `notes commands` (a right click on the status item).
void addNotesCommands(Console& console, Console::Output output, std::function<AppDelegate&()> delegate);
