#pragma once

#include "tools/quorvel/Console.h"

// The console's view of the OAuth redirect listener: `oauth listen STATE` opens a loopback
// listener, prints "listening on PORT" at once and, when the wait ends (a redirect, or 180 s
// without one), "code …" or the error's case.
void addOAuthCommands(Console& console, Console::Output output);
