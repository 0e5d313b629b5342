#pragma once

#include <expected>
#include <functional>
#include <map>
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
  std::string home;  // QUORVEL_HOME, else HOME, from its environment; empty when unreadable
};
std::vector<BundleProcess> runningBundleProcesses();

// Runs `executable` with `arguments` (standard input and error on the null device) in a process
// group of its own, waits for it to end and answers everything it wrote to standard output, or
// why it could not start. Past `timeLimit` seconds (real time: it is a real process) the group
// is killed, the child reaped, and the answer is an error.
inline constexpr double kCaptureTimeLimit = 10.0;
[[nodiscard]] std::expected<std::string, std::string> runCapturingOutput(const std::string& executable,
                                                                        const std::vector<std::string>& arguments,
                                                                        double timeLimit = kCaptureTimeLimit);

// This process's own environment, by name.
std::map<std::string, std::string> processEnvironment();

// The user's login shell from the account database; none when it names none.
std::optional<std::string> loginShell();

// What `shell -lc command` prints, asked as runCapturingOutput asks (no terminal, standard input
// closed, killed past `timeLimit` seconds). Tests install an answerer in its place, so that no
// test starts a login shell; an empty answerer brings back the real ask.
using LoginShellAnswerer =
    std::function<std::expected<std::string, std::string>(const std::string& shell, const std::string& command)>;
[[nodiscard]] std::expected<std::string, std::string> askLoginShell(const std::string& shell, const std::string& command,
                                                                   double timeLimit);
void setLoginShellAnswererForTesting(LoginShellAnswerer answerer);

// Asks another copy of the program to bring itself forward (SIGUSR1).
bool askToActivate(pid_t pid);

}  // namespace posix
