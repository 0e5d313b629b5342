#pragma once

#include "tools/quorvel/Console.h"

#include <functional>

class AppDelegate;

// The console's view of IMAP/SMTP accounts: `mail servers FILE` points the IMAP presets and
// the trusted certificate at the test servers a script started, `mail signin KIND EMAIL
// PASSWORD` signs an account in, `mail imap unread EMAIL` lists its unread envelopes.
// With the delegate, also `mail`, `mail demo` and `mail count [N]` for the mail item.
void addMailCommands(Console& console, Console::Output output, std::function<AppDelegate&()> delegate = {});
