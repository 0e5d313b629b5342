#pragma once

#include "tools/quorvel/Console.h"

// Text expansion as the settings section switches and fills it: `expansion on|off` and
// `snippet KEYWORD TEXT…` (adds the snippet, or replaces the text of the one with that keyword).
void addExpansionCommands(Console& console, Console::Output output);
