#pragma once

#include "tools/quorvel/Console.h"

// The simulated Notes and the bridge to it: `notes seed` (four sample notes, Automation
// granted), `notes list` (one list read, a line per row) and `notes access grant|deny|ask`
// (the program's Automation permission for Notes).
void addNotesCommands(Console& console, Console::Output output);
