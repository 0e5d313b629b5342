#pragma once

#include "tools/quorvel/Console.h"

#include <string>
#include <vector>

// The console's view of Microsoft accounts: `mail signin outlook` runs a new account's
// sign-in with the OAuth client in outlook_oauth.json, prints the authorization address it
// opened in the browser and, when the sign-in ends, the account key and address or why it failed.
namespace OutlookConsole {
// Runs the command when `args` are its words (false otherwise, touching nothing).
bool handle(const std::vector<std::string>& args, const Console::Output& output, const Console::Done& done);
}  // namespace OutlookConsole
