#pragma once

#include "tools/quorvel/Console.h"

// Sample mail windows on the simulated desktop: `sample mail-reader [dark|light] [FILE.png]`
// (a fixture HTML message with blocked remote images and two attachments) and `sample close`.
// The compose window and the undo countdown come from the mail item itself (`mail compose`).
void addMailWindowsCommands(Console& console, Console::Output output);
