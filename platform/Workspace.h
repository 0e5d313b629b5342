#pragma once

#include "platform/Image.h"
#include "platform/SharedApplication.h"

#include <functional>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace platform {

struct RunningApplication {
  pid_t processIdentifier = 0;
  std::optional<std::string> bundleIdentifier;
  std::string localizedName;
  std::optional<std::string> bundlePath;
  bool isActive = false;
  // The executable's location; none for a process whose executable the system cannot name.
  std::optional<std::string> executablePath = {};
  // Prohibited: a background-only process, which never shows in the Dock or the bar's menus.
  ActivationPolicy activationPolicy = ActivationPolicy::regular;
  // The picture the Dock and Finder show for it; none when the system has none.
  ImageRef icon = {};
};

struct OpenConfiguration {
  bool createsNewApplicationInstance = false;
  bool activates = true;
  std::vector<std::string> arguments;
};

struct OpenError {
  std::string description;
};

// The shared workspace: running applications, activation, and opening applications and URLs.
namespace Workspace {
// Posted on the in-process notification centre when an application becomes active; the
// user information holds its process id under "pid".
inline constexpr const char* kDidActivateApplicationNotification = "WorkspaceDidActivateApplication";
// Posted on the in-process notification centre when Reduce Transparency or Increase Contrast
// is switched on or off.
inline constexpr const char* kAccessibilityDisplayOptionsDidChangeNotification =
    "WorkspaceAccessibilityDisplayOptionsDidChange";

using OpenCompletion = std::function<void(std::optional<RunningApplication>, std::optional<OpenError>)>;

std::vector<RunningApplication> runningApplications();
std::vector<RunningApplication> runningApplications(const std::string& bundleIdentifier);
std::optional<RunningApplication> application(pid_t pid);
std::optional<RunningApplication> frontmostApplication();
bool activate(pid_t pid);
enum class ActivationOptions { none, allWindows };
// With `allWindows` every window of the application comes in front, not only its front one.
bool activate(pid_t pid, ActivationOptions options);
// The application whose menus the menu bar shows; usually the frontmost one.
std::optional<RunningApplication> menuBarOwningApplication();
// A normal quit request, as the Quit command sends it: the application may take its time or
// refuse. Answers whether the request was delivered.
bool terminate(pid_t pid);
// Starts the bundle at `bundlePath`. The completion may come on any thread.
void openApplication(const std::string& bundlePath, const OpenConfiguration& configuration, OpenCompletion completion);
// Opens a URL in its handler; answers whether it was handed over.
bool open(const std::string& url);
// Where the application with this bundle identifier is installed; none when the system knows
// no such application.
std::optional<std::string> urlForApplication(const std::string& bundleIdentifier);
// The picture Finder shows for the file or folder at `path`, 32 x 32 points; none for an empty path.
ImageRef iconForFile(const std::string& path);
// The accessibility display options the user chose.
bool accessibilityDisplayShouldReduceTransparency();
bool accessibilityDisplayShouldIncreaseContrast();
}  // namespace Workspace

}  // namespace platform
