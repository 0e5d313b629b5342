#pragma once

#include "tools/quorvel/Console.h"

// The console's view of the simulated login keychain: `keychain` lists each item's service
// and account with the length of its secret, never the secret itself.
void addKeychainCommands(Console& console, Console::Output output);
