#pragma once

#include <string>
#include <vector>

namespace usage {
class UsageTrackerController;
}

// The console's lines for the live readers: the provider list, and the Copilot card state and
// the banked Codex resets as `usage state` prints them.
namespace UsageLiveConsole {

std::vector<std::string> providerLines(const usage::UsageTrackerController& tracker);
std::vector<std::string> stateLines(const usage::UsageTrackerController& tracker);

}  // namespace UsageLiveConsole
