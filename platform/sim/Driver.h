#pragma once

#include "platform/Geometry.h"
#include "platform/Time.h"
#include "platform/sim/Desktop.h"
#include "platform/sim/InputWorld.h"
#include "platform/sim/KeychainWorld.h"

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <sys/types.h>
#include <vector>

namespace platform {
struct NotificationRequest;
enum class NotificationAuthorizationStatus;
}  // namespace platform

namespace sim {

struct PasteboardCopy;
class NotesWorld;
class ScriptWorld;
enum class AutomationConsent;
enum class ContentRuleStoreMode;

enum class MouseButton { left, right, other };

// How an application starts: what its Info.plist makes it (an agent starts as an accessory
// application, a background-only one with the prohibited policy) and the menus it shows after
// its application menu while it owns the bar (none: the standard ones).
struct LaunchOptions {
  BundleRole role = BundleRole::ordinary;
  std::vector<std::string> menus = {};
};

// The handle tests and the console use to change the simulated world and watch it.
class Driver {
 public:
  explicit Driver(Desktop& desktop = Desktop::shared()) : desktop_(desktop) {}

  // Puts the world, virtual time, the home and the stores back to a fresh start.
  static void resetWorldForTesting(const std::string& home, platform::Date start = 0.0);

  void advance(platform::TimeInterval seconds);
  void runUntilIdle();

  std::uint32_t addDisplay(platform::Rect frame, double scale = 2, std::string name = "Display");
  void removeDisplay(std::uint32_t number);
  using LaunchOptions = sim::LaunchOptions;
  pid_t launchApp(const std::string& bundleIdentifier, const std::string& name, const LaunchOptions& options = {});
  void quitApp(pid_t pid);
  void setOSVersion(int major, int minor = 0) { desktop_.setOSVersion(major, minor); }
  // The user's locale as System Settings would set it ("de_DE"); en_US after a reset.
  // The program hears the system's locale-changed notice.
  void setUserLocale(std::string identifier);
  // --- The login session ---
  // Locks or unlocks the screen, as the session dictionary tells it.
  void setScreenLocked(bool locked);
  void queueOpenAnswer(OpenAnswer answer) { desktop_.queueOpenAnswer(std::move(answer)); }

  // Input state the application reads: the event being handled, the pointer (global space)
  // and the pressed mouse buttons.
  void setCurrentEvent(std::optional<platform::Event> event) { desktop_.setCurrentEvent(std::move(event)); }
  void movePointer(platform::Point global) {
    desktop_.setPointer(global);
    barRevealFollowsPointer();
  }
  void setPressedMouseButtons(std::uint32_t mask) { desktop_.setPressedMouseButtons(mask); }

  // Writes a PNG picture of the display at `displayIndex` (in system order); the error says why not.
  [[nodiscard]] std::expected<void, std::string> snapshotPng(std::size_t displayIndex, const std::string& path);

  // The login item: its status as the system reports it, and failures of register and
  // unregister (none clears them).
  void setLoginItemStatus(platform::LoginItem::Status status) { desktop_.loginItem().status = status; }
  void setLoginItemRegisterNeedsApproval(bool on) { desktop_.loginItem().registerNeedsApproval = on; }
  void failLoginItemRegister(std::optional<std::string> error) { desktop_.loginItem().registerFailure = std::move(error); }
  void failLoginItemUnregister(std::optional<std::string> error) {
    desktop_.loginItem().unregisterFailure = std::move(error);
  }

  // Input through the window server, stamped with the current uptime. A modal tracker (a menu
  // that tracks) takes events first; then a mouse event goes to the front window under the
  // pointer: the program's own windows see it through the local monitors and then the window,
  // other processes' windows and the bare desktop through the global monitors. A key enters
  // the stream as a hardware press and, past the taps, goes to the program's key window while
  // the program is active or the key window is a non-activating panel, else to the global
  // monitors (only while trusted for Accessibility) and the front application's focused text.
  void postMouseMove(platform::Point global);
  void postMouseDown(platform::Point global, MouseButton button = MouseButton::left, std::uint64_t modifiers = 0);
  void postMouseUp(platform::Point global, MouseButton button = MouseButton::left, std::uint64_t modifiers = 0);
  void postClick(platform::Point global, MouseButton button = MouseButton::left, std::uint64_t modifiers = 0);
  void postKey(std::uint16_t keyCode, std::string characters = "", std::uint64_t modifiers = 0);
  // A move while a button is held (after `postMouseDown`) is a drag of that button.
  // A scroll goes to the program's window under the point (positive deltaY scrolls up).
  void postScroll(platform::Point global, double deltaY, double deltaX = 0);

  // The system's look and the program's standing.
  void setDarkMode(bool dark);
  // The accent colour the user picks in the system's settings; a change posts the
  // system-colours notice, as the system does.
  void setAccentColor(platform::Color accent);
  // The Accessibility permission, as `grant` and `deny` set it.
  void setAccessibilityTrusted(bool trusted) { trusted ? grant(Permission::accessibility) : deny(Permission::accessibility); }
  // Brings a process (the program's own pid too) to the front, as a click on it would.
  void activateApp(pid_t pid);
  void setAppActiveOverride(std::optional<bool> active) { desktop_.ui().appActiveOverride = active; }

  // --- Screens, the bar and pictures ---
  // Each display change posts the screen-parameters notification on the main queue.
  void moveDisplay(std::uint32_t number, platform::Point appKitOrigin);
  void resizeDisplay(std::uint32_t number, platform::Size size);
  // A notch `width` points wide; the bar gets the notch's height (33, 37 or 39).
  void setNotch(std::uint32_t number, double width, double barHeight = 37);
  Display* display(std::uint32_t number);
  // Shows `wallpaper` on the display (a picture's PNG is read here) and rewrites the system's
  // wallpaper store to match, as the system does when the user picks one. The error says why
  // not: no such display, a picture that cannot be read, or a store that cannot be written.
  [[nodiscard]] std::expected<void, std::string> setWallpaper(std::uint32_t number, Wallpaper wallpaper);
  // Writes the wallpaper store and the Spaces preferences (one Space per display) for the
  // displays as they are now; the world's reset and every display change do it.
  [[nodiscard]] std::expected<void, std::string> writeWallpaperStore();
  void setBarLook(std::uint32_t number, BarLook look);

  // Another application with `itemCount` status items (content widths cycle through
  // `widths`, 16 to 22 points by default), left of the items already there.
  pid_t launchApp(const std::string& name, int itemCount, std::vector<double> widths = {},
                  const LaunchOptions& options = {});
  // The same with one entry per item: its content width and, when given, its own glyph picture
  // (drawn centred; black ink that the bar tints when `templateInk`).
  struct ItemSpec {
    double width = 18;
    platform::ImageRef glyph = {};
    bool templateInk = true;
  };
  pid_t launchApp(const std::string& name, const std::vector<ItemSpec>& items, const LaunchOptions& options = {});
  // The items of a process, right to left as they were created.
  std::vector<std::uint64_t> itemsOf(pid_t owner) const;
  // Command-drags an item so that it lands at global x; the system then remembers the new
  // place (in the standard defaults for the program's own named items). False for an unknown item.
  bool commandDrag(std::uint64_t item, double globalX);
  // The owner takes one of its icons away (its other icons stay); false for an unknown item
  // or the system's overflow arrow.
  bool removeItem(std::uint64_t item);
  // The owner changes an icon's look and width: `width` points of content drawn from `glyph`
  // (centred) or, without one, as the next shape of the bar's cycle. Raises the item's content
  // version and lays the bars out again. False for an unknown item, the system's overflow
  // arrow, one of the program's own items (their buttons draw them) or a width that is not finite.
  bool setItemContent(std::uint64_t item, double width, platform::ImageRef glyph = {});
  // Another application announces that its icon changed (`layout`: its size too) on the
  // distributed centre, as a cooperating application does; heard on the main queue.
  void postGlyphChanged(const std::string& bundleIdentifier, bool layout);
  // The front application's menus end, in points from the display's left edge (none: measured).
  void setMenusEnd(std::optional<double> points);
  void setRenameQuirk(bool on);
  void setActiveBarDisplay(std::optional<std::uint32_t> number);
  void setOverflowExpanded(bool open);
  void setItemHighlight(std::uint64_t item, ItemHighlight highlight);
  // NSStatusItemSpacing for the current host (none removes it).
  void setStatusItemSpacing(std::optional<int> spacing);
  // Lays the bars out again with the NSStatusItemSpacing stored now, after the program wrote
  // it itself; answers the spacing the bars use.
  double followStatusItemSpacing();
  // A window of another application above the bar (layer 25 by default), drawn as a plain panel;
  // the window list names its owner `ownerName` (the system's "WindowManager", for one) and
  // gives it `alpha` (0: transparent). At layer 0 it is an ordinary application window.
  std::uint32_t addOverlayWindow(platform::Rect global, const std::string& bundleIdentifier, int layer = 25,
                                 const std::string& ownerName = "Overlay", double alpha = 1);

  // A window of a running process (front of its layer), moved or faded later as the
  // application would; false for an unknown window.
  std::uint32_t addAppWindow(pid_t owner, platform::Rect global, int layer = 0, double alpha = 1,
                             const std::string& name = "");
  bool setWindowFrame(std::uint32_t number, platform::Rect global);
  bool setWindowAlpha(std::uint32_t number, double alpha);

  // --- Full-screen Spaces ---
  // Opens a Space on `display` in which the application's window fills it. Its bar waits
  // above the top edge until the pointer reaches the top row, then comes down as an opaque bar
  // in the application's colour; the application's 28 pt title-bar strip is invisible while
  // the bar is up and opaque at the bar's foot while it is down. Answers the Space's number.
  std::uint64_t enterFullScreen(pid_t pid, std::uint32_t display);
  // Makes Space `n` current: the Space-change notification comes on the main queue, and the
  // slide takes 0.4 s of virtual time, during which the window list shows the program's
  // all-Spaces panels and the incoming bar window shifted by the slide's offset.
  void switchSpace(std::uint64_t n);

  // Permissions, and what the user does when the system asks.
  void grant(Permission permission);
  void deny(Permission permission);
  void setGrantOnRequest(Permission permission, bool grants);
  // Screen capture: a step made slow, failing or empty; squeezed display pictures.
  void setCaptureFault(CaptureStep step, CaptureFault fault) { desktop_.capture().faults[step] = std::move(fault); }
  void setSqueezedCaptures(std::optional<double> drawnFraction) { desktop_.capture().squeezedFraction = drawnFraction; }
  // Pictures of the bar window come back opaque, with the icons on a solid bar.
  void setSolidBarShots(bool on) { desktop_.capture().solidBarShots = on; }
  const std::vector<std::string>& captureCalls() const { return desktop_.capture().calls; }
  // The window server's private interface: missing, answering nothing, or naming a display.
  void setSkyLight(SkyLightKnobs knobs);

  // --- The input stream under a click replay ---
  // Runs before each native pointer post and each post at the HID tap, with the event's raw
  // type: the moment to click as the user, switch a tap off or show the cursor mid-replay.
  void setBeforePostHook(std::function<void(std::uint32_t type)> hook);
  // The system switches off every enabled tap at a location, for a time-out or user input.
  void disableEventTaps(platform::EventTapLocation location, bool byUserInput = false);
  // Native posts of a raw type get `code` instead of going through (none: they go through).
  void refuseNativePost(std::uint32_t type, std::optional<std::int32_t> code);
  // The program's native button events reach the session with this click state.
  void produceClickState(std::optional<std::int64_t> clickState);
  // The cursor shows whatever hid it, as when another process shows it.
  void setCursorForcedVisible(bool on);
  // The cursor showing at the pointer after the last move.
  platform::Cursor cursor() const;
  // Every other way the replay's platform calls can fail.
  InputFaults& inputFaults() { return InputWorld::shared().faults(); }
  // Button events that reached a window or the bare desktop, oldest first.
  std::vector<platform::SystemEvent> deliveredButtonEvents() const { return InputWorld::shared().delivered(); }
  // The tip the pointer resting at `global` would show: from the view of the program's window
  // under it, else its nearest ancestor with one; empty elsewhere.
  std::string toolTipAt(platform::Point global);

  // Global hot keys: another application holding a combination, and the user pressing one
  // (the program's handlers hear it on the main queue when the combination is registered).
  void claimHotKeyElsewhere(std::uint32_t keyCode, std::uint32_t carbonModifiers);
  void pressHotKey(std::uint32_t keyCode, std::uint32_t carbonModifiers);
  // Power: the providing source ("AC Power", "Battery Power"; none: unknown) and Low Power
  // Mode; a change is announced on the main queue.
  void setPowerSourceType(std::optional<std::string> type);
  // How the workspace reports a process: as no bundle at all (no bundle identifier; named by
  // its executable, or with none only by its pid), with another activation policy, and where
  // an application is installed (none: the system knows none with that identifier).
  void makeBareProcess(pid_t pid, std::optional<std::string> executablePath);
  void setActivationPolicy(pid_t pid, platform::ActivationPolicy policy);
  void setApplicationLocation(const std::string& bundleIdentifier, std::optional<std::string> path);
  void setLowPowerMode(bool on);
  // --- Sleep and wake; launches and quits ---
  // The machine sleeps and wakes at once: the workspace's did-wake and then its screens-did-wake
  // notification come on the main queue. (`launchApp` and `quitApp` likewise announce the
  // application's start and end on the main queue, with its entry as the user information.)
  void sleepAndWake();
  // The internal battery's charge in percent (none: no battery); the power-source run-loop
  // sources hear a change.
  void setBatteryPercent(std::optional<int> percent);
  // The accessibility display options; a real change is announced on the main queue.
  void setReduceTransparency(bool on);
  void setIncreaseContrast(bool on);

  // Accessibility: the user's answer to the system's ask box (it closes; a grant trusts the
  // program), a process's tree built by hand in place of the one that follows the bar, a host
  // that answers late (infinity: never), and attributes that cannot be read or have the wrong type.
  void answerAccessibilityAsk(bool grants);
  void setAXTree(pid_t pid, const AXNode& application) { desktop_.ax().setTree(pid, application); }
  void setAXHostDelay(pid_t pid, std::optional<double> seconds) { desktop_.ax().setHostDelay(pid, seconds); }
  void setAXFault(pid_t pid, const std::string& attribute, std::optional<AXFault> fault, std::uint64_t item = 0) {
    desktop_.ax().setFault(pid, attribute, fault, item);
  }
  // Launches an application whose items each sit inside a container element without actions,
  // as some applications nest them; `setAXItemContainers` switches that for any process.
  pid_t launchAppInContainers(const std::string& name, int itemCount);
  void setAXItemContainers(pid_t pid, bool on);

  const std::vector<std::string>& happenings() const { return desktop_.happenings(); }
  Desktop& desktop() { return desktop_; }

  // --- The login keychain ---
  // Locks it; the next keychain call shows the unlock prompt, which the user answers as
  // `answerKeychainUnlock` said last (unlocking by default).
  void lockKeychain();
  void answerKeychainUnlock(bool unlocks);
  // The item's access list leaves the program out: reading or changing it needs the user.
  void requireInteraction(const std::string& service, const std::string& account);
  // Adds and updates fail while on.
  void failKeychainWrites(bool on);
  // Reading the keychain's lock status fails while on.
  void failKeychainStatus(bool on);
  std::vector<KeychainItem> keychainItems() const;
  int keychainUnlockPrompts() const;

  // --- Captures that cannot leave some of the program's windows out ---
  // The listed windows are missing from the shareable content, so a capture asked to leave
  // them out reports them as missed; the next `times` content calls only (-1: every one).
  void unlistFromCaptures(std::set<std::uint32_t> windows, int times = -1);
  // --- The active bar after a click, dimmed dark bars and the revealed desktop ---
  // A mouse-down on another display's bar or desktop makes that bar the active one at once (the
  // window server's answer); the status items follow `seconds` later (none: they never do).
  void setButtonsFollowClick(std::optional<double> seconds);
  void clickMovesActiveBar(platform::Point global);
  // Whether a display's dark bar is drawn darker while inactive.
  void setBarDimmedDarkens(std::uint32_t number, bool on);
  // The system reveals the desktop (its "WindowManager" window at layer 18) or brings it back.
  void setDesktopRevealed(bool revealed);
  static void resetColourForTesting();
  // --- Display arrangement (DriverDisplays.cpp) ---
  // Display `number` takes the origin and the main role: every display shifts with it so the
  // arrangement keeps its shape, and it becomes the first in the system's list. False for an
  // unknown display. Posts the screen-parameters change like every display change.
  bool makeMainDisplay(std::uint32_t number);
  // A window of the front application covering display `number` completely at `layer` (the
  // bar's 24 to 26 for a screen-filling window, 0 for an ordinary one); 0 when there is no
  // such display or no front application.
  std::uint32_t addScreenFillingWindow(std::uint32_t number, int layer, double alpha = 1);
  // Unplugs display `number` as a person would: when it held the origin, the first display left
  // takes the origin and the bar, all in one change. False for an unknown display.
  bool unplugDisplay(std::uint32_t number);
  // --- Bar looks the colour matching meets (DriverBarLooks.cpp) ---
  // The bar's ground on a display, and the system's grey drawn over its desktop picture
  // (none: taken away).
  void setBarGround(std::uint32_t display, BarGround ground);
  void setGreyBar(std::uint32_t display, std::optional<std::array<int, 3>> grey);
  // Control Center's panel: while open, Control Center runs, shows a panel window under the
  // bar and lists it in its "AXWindows".
  void setControlCenterOpen(bool open);
  bool controlCenterOpen() const;
  // --- Another application copies ---
  // Clears the general pasteboard (moving its change count) and puts the copy there, with the
  // copy's source application in front while it does.
  void anotherApplicationCopies(const PasteboardCopy& copy);
  // A plain text copy, perhaps with marker types beside it.
  void anotherApplicationCopiesText(const std::string& text, const std::vector<std::string>& markerTypes = {});

  // --- The disk's system folders (DriverApps.cpp) ---
  // The folder that stands for the disk's root ("/Applications" lives under it); none goes
  // back to "<home>/.system-root".
  void setSystemRoot(std::optional<std::string> folder);
  std::string systemRoot() const;
  // Installs an application bundle in a system folder ("/Applications", "/System/Applications",
  // ...); answers its local path, or none when it could not be written.
  std::optional<std::string> installApplication(const std::string& systemFolder, const std::string& name,
                                                const std::optional<std::string>& identifier,
                                                const std::optional<std::string>& category = std::nullopt);
  // A few applications in "/Applications", "/System/Applications" and its "Utilities", and Finder.
  void seedSampleApplications();
  // --- Launcher searches and item actions (SimMetadataQuery.cpp, DriverItemActions.cpp) ---
  // The name the file index shows for `path` in place of its file name (none: the file name).
  void setSpotlightDisplayName(const std::string& path, std::optional<std::string> name);
  // The applications that open files with this extension ("" for files without one, "/" for
  // folders), and the default one among them (none: no default).
  void setOpenHandlers(const std::string& extension, std::vector<std::string> applications,
                       std::optional<std::string> defaultApplication);
  // Forgets every handler set.
  void clearOpenHandlers();
  // Key events that came through the input stream to delivery (hardware presses and posted
  // keys alike), oldest first.
  std::vector<platform::SystemEvent> deliveredKeyEvents() const { return InputWorld::shared().deliveredKeys(); }
  // What a drop handed to another application: its process and the item's data by type.
  struct Drop {
    pid_t targetPid = 0;
    std::vector<std::pair<std::string, std::string>> data;
  };
  // Presses on a table row in the program's window under `from`, drags it and lets go at `to`.
  // Over another application's window that application takes the item when the table offers
  // it a copy; over the program's own windows or the bare desktop nothing is taken. False when
  // no row under `from` could be dragged or nothing took the item.
  bool dragTableRow(platform::Point from, platform::Point to);
  std::vector<Drop> drops() const;
  // --- The Notes application and scripting (DriverNotes.cpp) ---
  // A note in `folder` (made when missing) with this HTML body, last modified at `modified`;
  // answers its id.
  std::string addNote(const std::string& bodyHtml, platform::Date modified, const std::string& folder = "Notes");
  // The user locks or unlocks a note with its password, gives it attachments, or edits it in
  // Notes behind the program's back (new body, plain text and modification date). False for an
  // unknown id.
  bool setNoteLocked(const std::string& id, bool locked);
  bool setNoteAttachments(const std::string& id, int count);
  bool editNoteInNotes(const std::string& id, const std::string& bodyHtml);
  // The program's Automation permission for Notes, and how the user answers the system's question.
  void setNotesAutomation(AutomationConsent consent);
  void answerNotesAutomation(bool grants, double afterSeconds = 0);
  // Starts or quits Notes at once; an open by the workspace takes `seconds` (none: Notes never
  // comes up that way).
  void startNotes();
  void stopNotes();
  void setNotesLaunchDelay(std::optional<double> seconds);
  // A no-break space in a body comes back in the plain text as a space rather than U+00A0.
  void setNotesNbspAsSpace(bool on);
  // Runs before every script, with its source (none: nothing runs).
  void beforeEachScript(std::function<void(const std::string& source)> hook);
  NotesWorld& notesWorld();
  ScriptWorld& scriptWorld();
  // --- The keyboard (DriverKeyboard.cpp) ---
  // The user presses a key on the hardware keyboard: a global hot key registered for it takes
  // it; else a key-down (and, unless it repeats, a key-up) goes through the input stream as
  // `postKey` does, typing what the US layout gives for the key with Shift and Option as held
  // (`characters` in place of that; empty for a dead key). The arrows carry the keypad and fn
  // flags, Home, End, Page Up, Page Down and Forward Delete the fn flag, as the system's do.
  void pressKey(std::uint16_t keyCode, std::uint64_t flags = 0, bool repeat = false,
                std::optional<std::string> characters = std::nullopt);
  // Types the text as hardware presses on a US layout: Shift and Option where the characters
  // need them, a dead key before an accented letter, Return for a line feed.
  void typeText(const std::string& text);
  // The user presses caps lock to latch it on or off (a flags-changed event for key 57). While
  // it is on every hardware key and click carries the caps lock flag, and `pressKey` types
  // letters in capitals unless Command or Control is held.
  void setCapsLock(bool on);
  // Input Monitoring as the system's check reports it, and taps for key events made while the
  // check says no (the check can lag the real grant).
  void setInputMonitoring(platform::InputMonitoring::Access access);
  void letKeyTapsThroughWithoutAccess(bool on);
  // A password field somewhere has the keyboard.
  void setSecureInput(bool on);
  // The user selects a keyboard input source of this kind; the change is announced on the
  // distributed centre.
  void selectInputSource(platform::KeyboardInputSource::Kind kind);
  // The text that has the keyboard in another application, with the caret as a character
  // index (none: at the end); none when the application has no focused text.
  void setFocusedText(pid_t pid, const std::string& text, std::optional<std::size_t> caret = std::nullopt);
  const FocusedText* focusedText(pid_t pid) const;
  // Starts the sample editor: an application in front with one window that draws its focused
  // text and caret. Answers its pid.
  pid_t launchEditor();
  // The URLs the workspace was asked to open, oldest first.
  std::vector<std::string> openedURLs() const;
  // The two halves of sleepAndWake: the will-sleep notification, then the wake ones.
  void sleep();
  void wake();
  // Makes the default content-rule store of web views work, go missing or fail every compile;
  // it stays so until set again.
  void setContentRuleStore(ContentRuleStoreMode mode);
  // Every save panel from now on answers `path` (a folder ending in "/" gets the proposed
  // name), or cancels for none; forgets the panels shown so far.
  void answerSavePanels(std::optional<std::string> path);
  // The titles and proposed names of the save panels shown, oldest first: "title: name".
  std::vector<std::string> shownSavePanels() const;
  // The user answers a notification (`platform::kNotificationDefaultActionIdentifier` for a tap,
  // the dismiss identifier, or a button's); the delegate hears it from the service's queue.
  void answerNotification(const platform::NotificationRequest& request, const std::string& actionIdentifier);
  // The same for a delivered notification found by identifier; false when none is delivered.
  bool answerDeliveredNotification(const std::string& identifier, const std::string& actionIdentifier);
  void setNotificationAuthorizationStatus(platform::NotificationAuthorizationStatus status);

 private:
  // Lays the bars out again and posts the screen-parameters notification on the main queue.
  void screensChanged();
  // Puts the window in front of the others of its layer; answers its number.
  std::uint32_t insertFrontOfLayer(SimWindow window);
  // A full-screen Space's bar comes down or goes up with the pointer.
  void barRevealFollowsPointer();

  Desktop& desktop_;
};

}  // namespace sim
