#pragma once

#include "platform/Geometry.h"
#include "platform/UserNotificationCenter.h"
#include "platform/sim/AskBoxArt.h"
#include "platform/sim/CaptureWorld.h"
#include "platform/sim/SystemSettingsArt.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace sim {

struct SimWindow;

inline constexpr const char* kSystemSettingsBundleIdentifier = "com.apple.systempreferences";
inline constexpr const char* kDockBundleIdentifier = "com.apple.dock";
// The process that shows the system's permission ask box, and names its window.
inline constexpr const char* kAskBoxOwner = "universalAccessAuthWarn";

// How an application answers a normal quit request.
struct QuitAnswer {
  std::optional<double> after = 0.0;  // seconds until it is gone; none: it refuses
};

// How the user answers a notification permission request.
struct NotificationAnswer {
  bool grants = true;
  std::optional<std::string> error = std::nullopt;  // the request fails with it; the status stays as it was
};

// The parts of the system around the program's own windows: System Settings and the ask box,
// the menu-bar owner, the user-notification service, the software updater, Spaces and the
// accessibility display options.
struct ShellWorld {
  static ShellWorld& shared();
  void reset();

  // Quit answers by bundle identifier; an application without one quits at once.
  std::map<std::string, QuitAnswer> quitAnswers;
  // When set, the menu bar stays with this process whichever one is frontmost.
  std::optional<pid_t> menuBarOwner;

  platform::NotificationAuthorizationStatus notificationStatus = platform::NotificationAuthorizationStatus::notDetermined;
  // Answers given to the next requests in turn; with none left a request waits for the user.
  std::deque<NotificationAnswer> notificationAnswers;
  std::vector<std::function<void(const NotificationAnswer&)>> waitingNotificationRequests;
  int notificationSettingsReads = 0;
  std::vector<unsigned> notificationRequests;  // the options of each request
  std::vector<platform::NotificationRequest> deliveredNotifications;
  platform::UserNotificationCenterDelegate* notificationDelegate = nullptr;
  std::vector<platform::NotificationCategory> notificationCategories;
  std::vector<std::vector<std::string>> removedNotificationCalls;  // the identifiers of each removal
  int completedNotificationAnswers = 0;  // answers whose completion the delegate called

  bool updaterCreated = false;
  bool updaterStarted = false;
  bool automaticUpdateChecks = true;
  int updateChecks = 0;

  // Spaces: windows on Space 0 are on none. A stranded window stays off screen until its
  // collection behaviour differs from the one it was stranded with, and then only when the
  // change puts it back.
  struct Stranding {
    unsigned behaviour = 0;
    bool flipPutsBack = true;
  };
  std::uint64_t currentSpace = 1;
  std::map<std::uint32_t, Stranding> stranded;

  // The ask box up now: the permission it asks for, the button held down in it, and the
  // application that was in front as it came up (or, with none then, when the box's own
  // process came forward): activation goes back there when the box closes.
  std::optional<Permission> askBoxPermission;
  std::optional<AskBoxArt::Button> askBoxPressed;
  std::optional<pid_t> activeBeforeAskBox;
  // The program's key window that gave up the keyboard to a click in another application's
  // window; it takes it back when the program comes to the front again.
  std::optional<std::uint32_t> keyWindowGivenUp;

  // System Settings' window: the page it shows, and the part of it the mouse went down on.
  SystemSettingsArt::Page settingsPage = SystemSettingsArt::Page::privacyAndSecurity;
  std::optional<SystemSettingsArt::Hit> settingsPressed;

  // The accessibility display options.
  bool reduceTransparency = false;
  bool increaseContrast = false;

  // Installed applications by bundle identifier, beside those running.
  std::map<std::string, std::string> applicationLocations = {
      {"com.apple.shortcuts", "/System/Applications/Shortcuts.app"},
      {"com.apple.Notes", "/System/Applications/Notes.app"},
      {"com.apple.systempreferences", "/System/Applications/System Settings.app"},
  };
};

// --- What tests and the console do with this part of the world ---

// The ask box comes up in front of the normal windows (where the system places its alerts on
// the main display unless `global` is given); answers its window number. A second call raises the one already up.
// It names the program and asks for `permission`; its "Open System Settings" button closes it
// and opens that permission's page of System Settings, "Deny" (or Escape) closes it, and a
// grant of Accessibility closes an Accessibility box by itself. Activation then goes back to
// the application that was active before the box's process came forward.
std::uint32_t showAskBox(std::optional<platform::Rect> global = std::nullopt,
                         Permission permission = Permission::accessibility);
bool askBoxUp();
// The user closes the box, granting `permission` or not.
void answerAskBox(Permission permission, bool grant);
// The box goes because `permission` was granted elsewhere (System Settings).
void noteAskBoxPermissionGranted(Permission permission);
// The box's own process came forward after `previous` was the frontmost (kept when the box
// has an application to go back to already).
void noteAskBoxActivated(std::optional<pid_t> previous);
// System Settings starts (unless running) with its window in front and becomes frontmost. The
// window shows the page last opened: its title bar's close button and Command-W quit System
// Settings, its sidebar and the Privacy & Security list move between pages, and the switch of
// an application listed on a privacy page grants or withdraws that permission as the user's
// own would (the Accessibility switch as the console's `trust on` and `trust off`).
pid_t launchSystemSettings();
std::optional<pid_t> systemSettingsPid();
// System Settings' window, while it runs.
std::optional<std::uint32_t> systemSettingsWindow();
// What the window shows now: its page, and the applications listed there with their switches.
SystemSettingsArt::Content systemSettingsContent();
// A control in one of the system's own windows (the ask box, System Settings), as the console
// lists it: what it is, and its frame in the window server's space.
struct SystemWindowControl {
  std::string description;  // `Button "Deny" key=escape`, `Switch "Quorvel" on`
  platform::Rect global;
};
// The controls of the system's window numbered `number`, front first; none for a window that
// is not one of those.
std::optional<std::vector<SystemWindowControl>> systemWindowControls(std::uint32_t number);
// Answers every notification permission request that waits for the user.
void answerNotificationRequests(const NotificationAnswer& answer);
// The window (one of the program's) loses its Space; a later change of its collection
// behaviour puts it back when `flipPutsBack`.
void strandWindow(std::uint32_t number, bool flipPutsBack = true);
void moveWindowToSpace(std::uint32_t number, std::uint64_t space);

// --- Hooks of the rest of the simulated desktop ---

// Opening a System Settings page starts System Settings, shows the page the address names and
// brings it forward.
void openSystemSettingsPage(const std::string& url);
// The process whose menus the bar shows: the stuck owner when one is set, else the frontmost
// regular application or the one before an agent came forward; none: Finder's.
std::optional<pid_t> menuBarOwner();
// The program's name as the system's own windows give it.
std::string askingApplicationName();
// Where an ordered-in window of the program lands: its Space and whether it is on screen.
void placeOrderedInWindow(SimWindow& record, unsigned collectionBehaviour);

}  // namespace sim
