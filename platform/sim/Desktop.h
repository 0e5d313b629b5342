#pragma once

#include "platform/Alert.h"
#include "platform/Color.h"
#include "platform/Event.h"
#include "platform/Geometry.h"
#include "platform/Image.h"
#include "platform/LoginItem.h"
#include "platform/SystemServices.h"
#include "platform/ProcessInfo.h"
#include "platform/Workspace.h"
#include "platform/sim/AXWorld.h"
#include "platform/sim/BarWorld.h"
#include "platform/sim/CaptureWorld.h"
#include "platform/sim/HotKeyWorld.h"
#include "platform/sim/PowerWorld.h"
#include "platform/sim/Wallpaper.h"

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace sim {

enum class BarTone { followSystem, light, dark };
enum class BarGround { system, clear };

// How a display's menu bar looks; the knobs tests turn to make the awkward cases.
struct BarLook {
  BarTone tone = BarTone::followSystem;
  bool dimmed = false;  // the inactive bar: titles and icons at reduced strength
  bool black = false;   // an all-black bar background with light ink
  // The bar's ground: the system's veil, or clear (the desktop picture unchanged under the
  // titles and icons).
  BarGround material = BarGround::system;
  // The system's grey drawn flat over the desktop picture on that display (red, green, blue);
  // none: not drawn.
  std::optional<std::array<int, 3>> grey = std::nullopt;
  // Kept last: tests name it alone in designated initialisers.
  bool hidden = false;  // the bar window lies above the display's top edge, off screen
  // While inactive, a dark bar's material is drawn through the system's dimming levels, as
  // some displays show it.
  bool dimmedDarkens = false;
};

struct Display {
  std::optional<std::uint32_t> number;
  platform::Rect frame;  // AppKit space
  double scale = 2;
  std::string uuid;
  std::string name;
  double barHeight = 24;
  // Added with the bar: the notch's width (0: none; it is centred at the top and as tall as
  // the bar), the colour space of the display (its screenshots are in it, and windows of
  // another space are converted onto it; the built-in panel's is Display P3), what the desktop
  // shows, and how the bar looks.
  double notchWidth = 0;
  platform::ColorSpace colorSpace = platform::ColorSpace::sRGB;
  Wallpaper wallpaper = {};
  BarLook look = {};
  // The computer's own panel: the world's first display is, displays added later are not.
  bool builtIn = false;
};

// What an application's Info.plist makes it: an ordinary application, an agent (LSUIElement:
// no Dock tile and never the menu bar's owner, as most menu-bar icons' owners are) or a
// background-only process (LSBackgroundOnly). The workspace's launch and quit notices leave
// the last two out.
enum class BundleRole { ordinary, agent, backgroundOnly };

struct SimProcess {
  pid_t pid = 0;
  std::string bundleIdentifier;  // empty: none
  std::string name;
  std::string bundlePath;  // empty: not a bundle
  // Empty: the bundle's own executable, or none for a process that is not a bundle.
  std::string executablePath = {};
  platform::ActivationPolicy activationPolicy = platform::ActivationPolicy::regular;
  BundleRole role = BundleRole::ordinary;
  // The titles of its menus after the application menu, as the bar draws them while it owns
  // the bar; empty: the standard File, Edit, View, Window and Help.
  std::vector<std::string> menus = {};
};

// One window in the window server's list, of any process, the program's own included.
// Bounds are in global space (top-left, y down). The list is kept front to back.
struct SimWindow {
  std::uint32_t number = 0;
  pid_t ownerPid = 0;
  std::string ownerName;
  std::string bundleIdentifier;
  int layer = 0;
  platform::Rect bounds;
  double alpha = 1;
  bool onScreen = true;
  std::string name;
  std::uint64_t space = 1;
  // Draws the window's contents at a scale (pixels per point); empty for a plain window.
  std::function<std::shared_ptr<const platform::Image>(double scale)> draw;
  // Clicks pass through a window that ignores the mouse to the one below.
  bool ignoresMouse = false;
  // Takes an input event routed to this window (the program's own windows only).
  std::function<void(const platform::Event&)> onEvent;
  // A window drawn as one flat colour (a full-screen application's window), when set.
  std::optional<platform::Color> fill;
  // A titled window's soft shadow and rounded top corners (borderless windows draw their own look).
  bool titledShadow = false;
  // A modal alert's, sheet's or panel's rounded card, by its corner radius: the window server
  // casts a deeper shadow round it. 0: none.
  double cardCornerRadius = 0;
};

// The system's look and the program's standing with it.
struct UiWorld {
  bool darkMode = false;
  platform::Color accentColor = platform::Color::rgb(0, 122, 255);
  // When set, whether the program counts as active regardless of the frontmost process: the
  // moment after a click in a non-activating window, when the two disagree.
  std::optional<bool> appActiveOverride;
};

// A scripted answer to Workspace::openApplication.
struct OpenAnswer {
  bool opened = true;
  std::optional<std::string> error;
  // Seconds before the answer arrives; nothing arrives when empty.
  std::optional<double> after = 0.0;
};

// The login-item service: the main application's status, and failures scripted by tests.
struct LoginItemWorld {
  platform::LoginItem::Status status = platform::LoginItem::Status::notRegistered;
  bool registerNeedsApproval = false;  // a successful register then waits for the user
  std::optional<std::string> registerFailure;  // every register fails with it while set
  std::optional<std::string> unregisterFailure;
};

// The simulated macOS world that stands behind the platform API: displays, processes, the
// OS version and a record of what happened. Later parts of the desktop (the bar, windows,
// Accessibility, pictures) hang off this same object.
//
// Threads: the world belongs to the main thread, but a click replay's thread walks its own
// events through the input stream, which reads the pointer and the window list. `lock()`
// guards that state: other threads read it only while holding the lock, and the main thread
// holds it while it changes the pointer, the window list or the displays (its own reads need
// no lock, as it is their only writer). The lock is a leaf: nothing calls out to taps,
// callbacks, observers or the input stream while holding it. It is recursive so that a
// locked change may call a locked helper.
class Desktop {
 public:
  static Desktop& shared();

  [[nodiscard]] std::unique_lock<std::recursive_mutex> lock() const { return std::unique_lock(mutex_); }

  // One 1440x900 display at 2x, macOS 15, no other processes, nothing recorded.
  void reset();

  std::vector<Display>& displays() { return displays_; }
  std::vector<SimProcess>& processes() { return processes_; }
  platform::OperatingSystemVersion osVersion() const { return osVersion_; }
  void setOSVersion(int major, int minor = 0) { osVersion_ = {major, minor, 0}; }
  // The user's locale (an ICU name), en_US unless a test or the console sets another.
  std::string localeIdentifier() const {
    const auto held = lock();
    return localeIdentifier_;
  }
  void setLocaleIdentifier(std::string identifier) {
    const auto held = lock();
    localeIdentifier_ = std::move(identifier);
  }

  std::optional<pid_t> frontmostPid() const { return frontmost_; }
  void setFrontmostPid(std::optional<pid_t> pid);
  // The application whose menus the bar shows: the frontmost one when it may own the bar (a
  // regular application), else the one that owned it before an agent or accessory process came
  // forward, while that still runs and may; none (the bar shows Finder's) otherwise.
  std::optional<pid_t> menuBarOwnerPid() const;

  // In the executable, opening an application starts a real process and other real copies
  // of the program count as running applications.
  bool usesRealProcesses() const { return realProcesses_; }
  void setUsesRealProcesses(bool on) { realProcesses_ = on; }

  void queueOpenAnswer(OpenAnswer answer) { openAnswers_.push_back(std::move(answer)); }
  std::optional<OpenAnswer> takeOpenAnswer();

  // What the world saw happen, one short line each ("activate 42", "open url ...").
  void record(std::string happening) { happenings_.push_back(std::move(happening)); }
  const std::vector<std::string>& happenings() const { return happenings_; }
  void clearHappenings() { happenings_.clear(); }

  pid_t nextPid() { return nextPid_++; }

  // The window server's list, front to back; own windows and panels register here too.
  std::vector<SimWindow>& windows() { return windows_; }
  std::uint32_t nextWindowNumber() { return nextWindowNumber_++; }

  // Alerts: what was shown, and the pre-set answers the simulated user gives them in turn:
  // the button to press, and what it does first while the alert is up (types into its
  // accessory view, presses a link in it).
  struct AlertAnswer {
    int button = 0;
    std::function<void(const platform::Alert&)> whileShown;
  };
  std::vector<platform::Alert>& shownAlerts() { return shownAlerts_; }
  void queueAlertAnswer(int button, std::function<void(const platform::Alert&)> whileShown = {}) {
    alertAnswers_.push_back(AlertAnswer{button, std::move(whileShown)});
  }
  // The next pre-set answer, taken when an alert shows; none when none is queued.
  std::optional<AlertAnswer> takeAlertAnswer();

  // Translocated bundle path -> original location the system reports.
  std::map<std::string, std::string>& translocationOriginals() { return translocationOriginals_; }
  platform::RecentApplications::OptOutResult recentsOptOut() const { return recentsOptOut_; }
  void setRecentsOptOut(platform::RecentApplications::OptOutResult result) { recentsOptOut_ = result; }

  // Input: the event being handled, the pointer in global space (top-left, y down) and the
  // pressed mouse buttons.
  const std::optional<platform::Event>& currentEvent() const { return currentEvent_; }
  void setCurrentEvent(std::optional<platform::Event> event) { currentEvent_ = std::move(event); }
  platform::Point pointer() const {
    const auto held = lock();
    return pointer_;
  }
  void setPointer(platform::Point global) {
    const auto held = lock();
    pointer_ = global;
  }
  std::uint32_t pressedMouseButtons() const { return pressedMouseButtons_; }
  void setPressedMouseButtons(std::uint32_t mask) { pressedMouseButtons_ = mask; }

  LoginItemWorld& loginItem() { return loginItem_; }
  UiWorld& ui() { return ui_; }

  // The menu bars: status items of every process, their layout on each display and the
  // system's own windows (bars, desktop pictures); `sync` brings the window list up to date.
  BarWorld& bar() { return bar_; }
  // The screen-capture service's knobs, and the permissions the user granted.
  CaptureWorld& capture() { return capture_; }
  std::map<Permission, PermissionRecord>& permissions() { return permissions_; }
  // The Accessibility trees of every process.
  AXWorld& ax() { return ax_; }
  // The hot-key service and the power sources.
  HotKeyWorld& hotKeys() { return hotKeys_; }
  PowerWorld& power() { return power_; }
  bool isGranted(Permission permission) const {
    const auto found = permissions_.find(permission);
    return found != permissions_.end() && found->second.granted;
  }

 private:
  mutable std::recursive_mutex mutex_;
  std::vector<Display> displays_;
  std::vector<SimProcess> processes_;
  platform::OperatingSystemVersion osVersion_;
  std::string localeIdentifier_ = "en_US";
  std::optional<pid_t> frontmost_;
  std::optional<pid_t> lastBarOwner_;  // the last frontmost application that could own the bar
  bool realProcesses_ = false;
  std::deque<OpenAnswer> openAnswers_;
  std::vector<std::string> happenings_;
  pid_t nextPid_ = 50000;
  std::vector<SimWindow> windows_;
  std::uint32_t nextWindowNumber_ = 100;
  std::vector<platform::Alert> shownAlerts_;
  std::deque<AlertAnswer> alertAnswers_;
  std::map<std::string, std::string> translocationOriginals_;
  platform::RecentApplications::OptOutResult recentsOptOut_;
  std::optional<platform::Event> currentEvent_;
  platform::Point pointer_;
  std::uint32_t pressedMouseButtons_ = 0;
  LoginItemWorld loginItem_;
  UiWorld ui_;
  BarWorld bar_;
  CaptureWorld capture_;
  std::map<Permission, PermissionRecord> permissions_;
  AXWorld ax_;
  HotKeyWorld hotKeys_;
  PowerWorld power_;
};

}  // namespace sim
