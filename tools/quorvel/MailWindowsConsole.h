#pragma once

#include "tools/quorvel/Console.h"

// Sample mail windows on the simulated desktop: `sample mail-reader [dark|light] [FILE.png]`
// (a fixture HTML message with blocked remote images and two attachments),
// `sample mail-compose [FILE.png]`, `sample undo-send [FILE.png]` (the countdown under a mail
// icon) and `sample close`.
void addMailWindowsCommands(Console& console, Console::Output output);
