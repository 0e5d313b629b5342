#pragma once

#include "tools/quorvel/Console.h"

#include <functional>
#include <string>
#include <vector>

class AppDelegate;

// The mail item's command panel and reader from the console: `mail panel` Control-clicks the
// mail item, `mail commands` prints the panel's rows and ids, `mail open N` opens the N-th
// listed message as the drop-down would, `mail attach N` opens its attachment from the list.
// False for every other `mail` command.
namespace MailCommandsConsole {
bool handle(const std::vector<std::string>& args, const Console::Output& output, const Console::Done& done,
            const std::function<AppDelegate&()>& delegate);
}
