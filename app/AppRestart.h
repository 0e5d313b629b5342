#pragma once

#include <string>

// Starts a new copy of the running bundle with "--restart-after-quit" and terminates this
// one once the new copy has been opened; `reason` only names the attempt in a failure line.
namespace AppRestart {
inline constexpr const char* kRestartArgument = "--restart-after-quit";
void quitAndReopen(const std::string& reason);
}  // namespace AppRestart
