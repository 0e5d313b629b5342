#pragma once

#include "tools/quorvel/Console.h"

#include <functional>
#include <string>
#include <vector>

class AppDelegate;

// The mail drop-down from the console: `mail popover [FILE.png]` fills the drop-down from the
// mail item's state and opens it under the icon; `mail search TEXT` searches every account as
// the drop-down's field does (no text leaves search).
namespace MailListConsole {
// Handles `mail popover …` and `mail search …`; false for any other mail command.
bool handle(const std::vector<std::string>& args, const Console::Output& output, const Console::Done& done,
            const std::function<AppDelegate&()>& delegate);
}  // namespace MailListConsole
