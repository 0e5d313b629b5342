#pragma once

#include <expected>
#include <optional>
#include <string>

namespace platform {

// A script that did not run to its end: it failed to compile, the target refused it, or it
// raised an error. Some errors carry no number.
struct ScriptError {
  std::optional<int> number;
  std::string message;
};

// The script's text answer; none when its result has no text value.
using ScriptAnswer = std::expected<std::optional<std::string>, ScriptError>;

// The Apple Events stand-in: runs script source against other applications and tells the
// Automation permission the user gave the program for each of them.
namespace ScriptRunner {

// Well-known statuses of the Automation check.
inline constexpr int kAutomationGranted = 0;
inline constexpr int kAutomationDenied = -1743;
inline constexpr int kAutomationWouldAsk = -1744;
inline constexpr int kTargetNotRunning = -600;
// The error number of source that does not compile.
inline constexpr int kSyntaxError = -2740;

// Compiles and runs `source`, blocking until the target has answered; no time-out of its own.
// Main thread.
[[nodiscard]] ScriptAnswer run(const std::string& source);

// The status of the program's permission to send Apple Events to the application with this
// bundle identifier; none when no target can be made from it. With `askUser` the system may
// put its question to the user, and the call then blocks until the user answered: call it so
// only off the main thread. Any thread.
[[nodiscard]] std::optional<int> automationStatus(const std::string& bundleIdentifier, bool askUser);

// Sends one Apple Event of `eventClass`/`eventID` (four-character codes) without arguments to
// the application with this bundle identifier, asking for no reply; answers whether it was
// sent within `timeoutSeconds`. Main thread.
bool sendEvent(const std::string& bundleIdentifier, const std::string& eventClass, const std::string& eventID,
               double timeoutSeconds);

}  // namespace ScriptRunner

}  // namespace platform
