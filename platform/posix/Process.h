#pragma once

#include <expected>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace posix {

// Starts `executable` with `arguments` as a process of its own and does not wait for it;
// it is reaped in the background. Answers its pid or why it could not start.
std::expected<pid_t, std::string> spawnDetached(const std::string& executable, const std::vector<std::string>& arguments);

// Real processes whose executable sits inside an application bundle.
struct BundleProcess {
  pid_t pid = 0;
  std::optional<std::string> bundleIdentifier;
  std::string name;
  std::string bundlePath;
};
std::vector<BundleProcess> runningBundleProcesses();

// Asks another copy of the program to bring itself forward (SIGUSR1).
bool askToActivate(pid_t pid);

}  // namespace posix
