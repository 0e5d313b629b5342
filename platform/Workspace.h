#pragma once

#include "platform/Image.h"
#include "platform/SharedApplication.h"
#include "platform/Value.h"

#include <cstdint>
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
  // Opens with its windows hidden.
  bool hides = false;
  // Whether the open enters the system's recent items.
  bool addsToRecentItems = true;
};

struct OpenError {
  std::string description;
};

// A key-value observation of the workspace's running applications: its handler runs on the main
// queue after every change of the list, that is every start and end of any application, agents
// and background-only ones included (the launch and termination notices leave those out). The
// observation lasts as long as this object.
class RunningApplicationsObservation {
 public:
  explicit RunningApplicationsObservation(std::function<void()> changed);
  ~RunningApplicationsObservation();
  RunningApplicationsObservation(const RunningApplicationsObservation&) = delete;
  RunningApplicationsObservation& operator=(const RunningApplicationsObservation&) = delete;

 private:
  std::uint64_t id_ = 0;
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
// Posted on the in-process notification centre, on the main queue, when another ordinary
// application starts or ends; never for an agent (LSUIElement) or a background-only process,
// whose starts and ends only `RunningApplicationsObservation` hears. The user information holds
// the application's entry (see `kPidKey` and the keys after it); `notifiedApplication` reads it back.
inline constexpr const char* kDidLaunchApplicationNotification = "NSWorkspaceDidLaunchApplicationNotification";
inline constexpr const char* kDidTerminateApplicationNotification = "NSWorkspaceDidTerminateApplicationNotification";
// Posted on the in-process notification centre, on the main queue, when the computer wakes
// from sleep and when the displays wake.
inline constexpr const char* kDidWakeNotification = "NSWorkspaceDidWakeNotification";
inline constexpr const char* kWillSleepNotification = "NSWorkspaceWillSleepNotification";
inline constexpr const char* kScreensDidWakeNotification = "NSWorkspaceScreensDidWakeNotification";
// Posted on the distributed centre by the login window when the user unlocks the screen.
inline constexpr const char* kScreenIsUnlockedNotification = "com.apple.screenIsUnlocked";

// The keys of an application's entry in a launch or termination notification. The pid is an
// integer, the rest are strings; a key is left out when the entry has no such value.
inline constexpr const char* kPidKey = "pid";
inline constexpr const char* kBundleIdentifierKey = "bundleIdentifier";
inline constexpr const char* kLocalizedNameKey = "localizedName";
inline constexpr const char* kBundlePathKey = "bundlePath";
inline constexpr const char* kExecutablePathKey = "executablePath";

using OpenCompletion = std::function<void(std::optional<RunningApplication>, std::optional<OpenError>)>;

std::vector<RunningApplication> runningApplications();
std::vector<RunningApplication> runningApplications(const std::string& bundleIdentifier);
std::optional<RunningApplication> application(pid_t pid);
// The bundle identifiers of the running applications (those without one are left out).
std::vector<std::string> runningBundleIdentifiers();
std::optional<RunningApplication> frontmostApplication();
bool activate(pid_t pid);
enum class ActivationOptions { none, allWindows };
// With `allWindows` every window of the application comes in front, not only its front one.
bool activate(pid_t pid, ActivationOptions options);
// The application whose menus the menu bar shows: the frontmost one when it is a regular
// application; an agent or accessory application in front leaves it with the one before.
std::optional<RunningApplication> menuBarOwningApplication();
// A normal quit request, as the Quit command sends it: the application may take its time or
// refuse. Answers whether the request was delivered.
bool terminate(pid_t pid);
// Starts the bundle at `bundlePath`. The completion may come on any thread.
void openApplication(const std::string& bundlePath, const OpenConfiguration& configuration, OpenCompletion completion);
// Takes the keyboard focus off a password field in the modal or key window, which ends the
// secure input a focused password field keeps on, before the program sends the user to
// another application; the field gets the focus back when the program is next activated,
// unless something else took it meanwhile. Main thread only.
void releaseSecureFieldFocus();
bool hasPendingSecureFieldRefocusForTesting();
void resetSecureFieldRefocusForTesting();
// Opens a URL in its handler; answers whether it was handed over.
bool open(const std::string& url);
// Shows the files selected in file-manager windows.
void activateFileViewerSelecting(const std::vector<std::string>& paths);
// Where the application with this bundle identifier is installed; none when the system knows
// no such application.
std::optional<std::string> urlForApplication(const std::string& bundleIdentifier);
// The picture Finder shows for the file or folder at `path`, 32 x 32 points; none for an empty path.
// Each call gives the shared picture: callers that resize it copy it first.
ImageRef iconForFile(const std::string& path);
// Whether the folder at `path` is a package the system shows as one file (an application or a
// document bundle), judged by its extension.
bool isFilePackage(const std::string& path);
// The picture the system shows for files of a content type ("public.folder", "public.plain-text"),
// 32 x 32 points; none for an empty type. Shared like `iconForFile`.
ImageRef iconForContentType(const std::string& contentType);
// The applications that can open `path` (a file or a folder), as bundle paths.
std::vector<std::string> urlsForApplicationsToOpen(const std::string& path);
// The application that opens `path` by default; none when there is none.
std::optional<std::string> urlForApplicationToOpen(const std::string& path);
// Opens `path` with the application at `applicationPath`; failures are not reported.
void open(const std::string& path, const std::string& applicationPath, const OpenConfiguration& configuration);
// A Finder window on `rootedAtPath`, with `path` selected in it when given; false when the
// root is no folder.
bool selectFile(const std::optional<std::string>& path, const std::string& rootedAtPath);
// Moves each path into the user's Trash; failures are not reported.
void recycle(const std::vector<std::string>& paths);
// Hides the application's windows; false when no such application runs.
bool hide(pid_t pid);
// The accessibility display options the user chose.
bool accessibilityDisplayShouldReduceTransparency();
bool accessibilityDisplayShouldIncreaseContrast();

// The application entry a launch or termination notification carries; none when the user
// information holds no usable pid (a notification that names no application).
std::optional<RunningApplication> notifiedApplication(const ValueDictionary& userInfo);
// The user information that carries `application`, as the launch and termination notifications hold it.
ValueDictionary userInfoFor(const RunningApplication& application);
}  // namespace Workspace

}  // namespace platform
