#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace usage {

// Runs Claude Code's `claude /usage` in a pseudo-terminal of its own, answers its start-up
// prompts, reads until the usage panel is complete or the time-out passes, then stops and
// reaps the tool. Blocking: call it from background work, one run at a time.
namespace ClaudeLiveProbe {

// The whole output (broken UTF-8 repaired), or none when no tool was found, the terminal
// could not be made, or the tool printed nothing. `timeout` is in seconds.
[[nodiscard]] std::optional<std::string> captureUsage(const std::optional<std::string>& binaryOverride, double timeout);

// <data folder>/Probe, created when missing: the tool's working folder and trusted project.
// Empty when it or the data folder fails the private-folder check.
std::string probeDirectory();

// The override when it is executable (never remembered); else the path found before; else
// the first executable of the usual install places; else what the login shell reports (a shell
// that failed to answer once is not asked again).
[[nodiscard]] std::optional<std::string> locateBinary(const std::optional<std::string>& binaryOverride);

// Marks `folder` as a trusted project in ~/.claude.json. Only an existing file is touched,
// and only when the entry is not already true; the rest of the document is kept as it was.
void ensureTrust(const std::string& folder);

// While diagnostics are on, keeps an unreadable screen in usage-unread/ (the three newest).
void keepUnreadScreen(std::string_view text);

// The environment the tool gets: this program's, without Claude Code's own session and
// credential variables, and with a terminal type when there is none.
[[nodiscard]] std::map<std::string, std::string> claudeUsageProbeEnvironment(std::map<std::string, std::string> environment);

// The shell asked where the tool is, in place of the default choice.
void setLookupShellForTesting(std::optional<std::string> shell);
void forgetCachedBinaryForTesting();

}  // namespace ClaudeLiveProbe
}  // namespace usage
