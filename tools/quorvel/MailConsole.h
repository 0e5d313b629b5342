#pragma once

#include "tools/quorvel/Console.h"

#include <functional>

class AppDelegate;

// The console's `mail` command: `mail servers FILE` points the IMAP presets and the trusted
// certificate at the local servers a script started (tools/mail-demo.sh, tests/mail/servers.sh);
// the mail item's own state, accounts, drop-down, reader and sending are handled by the
// Mail*Console parts it hands each command to.
void addMailCommands(Console& console, Console::Output output, std::function<AppDelegate&()> delegate = {});
