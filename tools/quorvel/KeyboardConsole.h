#pragma once

#include "tools/quorvel/Console.h"

// The keyboard as the user uses it: `type TEXT…` (hardware presses on a US layout), `key COMBO`
// (one press such as `return`, `cmd+1` or `cmd+shift+v`: a registered global hot key takes it,
// else the key window or the front application gets it), `grant input-monitoring` and
// `editor` (a sample editor in front whose window shows its text and caret).
void addKeyboardCommands(Console& console, Console::Output output);
