#pragma once

#include "tools/quorvel/Console.h"

#include <string>
#include <vector>

namespace usage {
class UsageTrackerController;
}

// The usage item's clicks, its history window and the manual subscription editor from the
// console: `usage click [right|control]`, `usage history`, `usage subscription [new|edit N]`.
namespace UsageWindowsConsole {
// Whether the words are one of these commands.
bool handles(const std::vector<std::string>& args);
void run(const std::vector<std::string>& args, const Console::Output& output, usage::UsageTrackerController* tracker,
         Console::Done done);
}  // namespace UsageWindowsConsole
