#pragma once

#include "tools/quorvel/Console.h"

#include <functional>
#include <string>
#include <vector>

class AppDelegate;

// Real mail accounts from the console, through the mail item itself:
// `mail signin KIND EMAIL PASSWORD` fills in and submits the app-password form and waits for the
// account's first list; `mail imap unread EMAIL` lists the account's unread envelopes from its
// server; `mail check` checks every account now, as Check Now does, and prints the new-mail
// notices that check posted. False for every other `mail` command.
namespace MailAccountConsole {
bool handle(const std::vector<std::string>& args, const Console::Output& output, const Console::Done& done,
            const std::function<AppDelegate&()>& delegate);
}  // namespace MailAccountConsole
