#pragma once

#include "tools/quorvel/Console.h"

#include <functional>
#include <string>
#include <vector>

class AppDelegate;

// The mail item from the console: `mail` prints the controller's state, `mail count N` forces the
// badge count (`mail count` clears it), `mail icon FILE.png` writes the item's picture. False for
// every other `mail` command.
namespace MailIconConsole {
bool handle(const std::vector<std::string>& args, const Console::Output& output, const Console::Done& done,
            const std::function<AppDelegate&()>& delegate);
}
