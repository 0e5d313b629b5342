#pragma once

#include "tools/quorvel/Console.h"

#include <string>
#include <vector>

// The notes views on the simulated desktop: `notes panel` reads the notes through the bridge
// and opens the keyboard panel (or reloads it while open); `notesview text|body|rows|off` shows
// the editor text view, a read-only body, list rows or the access-off view alone in a plain
// window, to look at.
void runNotesPanelCommand(Console::Output output, Console::Done done);
void addNotesViewsCommands(Console& console, Console::Output output);
