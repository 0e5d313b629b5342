#include "platform/sim/ShellWorld.h"

#include "platform/Bundle.h"
#include "platform/Event.h"
#include "platform/InputMonitoring.h"
#include "platform/LoginItem.h"
#include "platform/MainQueue.h"
#include "platform/NotificationCenter.h"
#include "platform/ProcessInfo.h"
#include "platform/SharedApplication.h"
#include "platform/Window.h"
#include "platform/Workspace.h"
#include "platform/sim/AXWorld.h"
#include "platform/sim/InputWorld.h"
#include "platform/sim/NotesWorld.h"
#include "platform/sim/ScriptWorld.h"
#include "platform/sim/Desktop.h"
#include "platform/sim/Driver.h"
#include "platform/sim/SimActivation.h"
#include "platform/sim/SimWorkspace.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace sim {
namespace {

std::optional<pid_t> pidOf(const std::string& bundleIdentifier) {
  for (const auto& process : Desktop::shared().processes()) {
    if (process.bundleIdentifier == bundleIdentifier) return process.pid;
  }
  return std::nullopt;
}

platform::Rect centredOnMainDisplay(platform::Size size) {
  const auto& displays = Desktop::shared().displays();
  const platform::Rect main = displays.empty() ? platform::Rect::make(0, 0, 1440, 900) : displays.front().frame;
  return platform::Rect::make(main.width() / 2 - size.width / 2, main.height() / 2 - size.height / 2, size.width,
                              size.height);
}

// Where the system puts an alert of its own: centred across the main display, and a third of
// the room under the menu bar above it, two thirds below, as a centred window stands.
platform::Rect alertPlacedOnMainDisplay(platform::Size size) {
  const auto& displays = Desktop::shared().displays();
  const platform::Rect main = displays.empty() ? platform::Rect::make(0, 0, 1440, 900) : displays.front().frame;
  const double bar = displays.empty() ? 24 : displays.front().barHeight;
  const double room = std::max(0.0, main.height() - bar - size.height);
  return platform::Rect::make(std::round(main.width() / 2 - size.width / 2), std::round(bar + room / 3), size.width,
                              size.height);
}

// A window of another process in front of every window of its layer.
std::uint32_t addFrontWindow(const SimProcess& owner, platform::Rect global, std::string name) {
  Desktop& desktop = Desktop::shared();
  SimWindow window;
  window.number = desktop.nextWindowNumber();
  window.ownerPid = owner.pid;
  window.ownerName = owner.name;
  window.bundleIdentifier = owner.bundleIdentifier;
  window.bounds = global;
  window.name = std::move(name);
  window.space = ShellWorld::shared().currentSpace;
  const auto held = desktop.lock();
  auto& windows = desktop.windows();
  const auto front = std::find_if(windows.begin(), windows.end(), [](const SimWindow& w) { return w.layer <= 0; });
  const std::uint32_t number = window.number;
  windows.insert(front, std::move(window));
  return number;
}

const SimProcess* process(pid_t pid) {
  for (const auto& candidate : Desktop::shared().processes()) {
    if (candidate.pid == pid) return &candidate;
  }
  return nullptr;
}

// The box goes; when its process was in front, the application active before it comes back.
// Activation goes back to whoever was in front when the box came up, unless the box hands it on.
enum class AfterAskBox { giveActivationBack, handActivationOn };

void closeAskBox(const std::string& happening, AfterAskBox after = AfterAskBox::giveActivationBack) {
  Desktop& desktop = Desktop::shared();
  {
    const auto held = desktop.lock();
    std::erase_if(desktop.windows(), [](const SimWindow& w) { return w.ownerName == kAskBoxOwner; });
  }
  ShellWorld& shell = ShellWorld::shared();
  shell.askBoxPermission.reset();
  shell.askBoxPressed.reset();
  desktop.record(happening);
  const std::optional<pid_t> before = std::exchange(shell.activeBeforeAskBox, std::nullopt);
  if (after == AfterAskBox::handActivationOn || desktop.frontmostPid() != AXWorld::kAskBoxPid) return;
  if (before && (*before == platform::ProcessInfo::processIdentifier() || process(*before))) {
    bringToFront(*before);
  } else {
    desktop.setFrontmostPid(std::nullopt);
  }
}

void pressAskBoxButton(AskBoxArt::Button button) {
  const Permission permission = ShellWorld::shared().askBoxPermission.value_or(Permission::accessibility);
  if (button == AskBoxArt::Button::deny) return answerAskBox(permission, false);
  // System Settings comes forward straight from the box: the program that asked is not made
  // active on the way, so it does not take the closed box for a refusal.
  closeAskBox("ask box open settings", AfterAskBox::handActivationOn);
  openSystemSettingsPage(std::string("x-apple.systempreferences:com.apple.preference.security?") +
                         (permission == Permission::accessibility ? "Privacy_Accessibility" : "Privacy_ScreenCapture"));
}

// A click in the box presses the button it went down and came up on; Return presses the
// default button and Escape denies.
void takeAskBoxInput(const platform::Event& event, platform::Size size) {
  ShellWorld& shell = ShellWorld::shared();
  const platform::Point inBox{event.locationInWindow.x, size.height - event.locationInWindow.y};
  switch (event.type) {
    case platform::EventType::leftMouseDown:
      shell.askBoxPressed = AskBoxArt::buttonAt(inBox, size);
      return;
    case platform::EventType::leftMouseUp: {
      const auto pressed = std::exchange(shell.askBoxPressed, std::nullopt);
      if (pressed && AskBoxArt::buttonAt(inBox, size) == pressed) pressAskBoxButton(*pressed);
      return;
    }
    case platform::EventType::keyDown:
      if (event.keyCode == platform::KeyCode::returnKey || event.keyCode == platform::KeyCode::keypadEnter) {
        pressAskBoxButton(AskBoxArt::Button::openSettings);
      } else if (event.keyCode == platform::KeyCode::escape) {
        pressAskBoxButton(AskBoxArt::Button::deny);
      }
      return;
    default:
      return;
  }
}

}  // namespace

std::optional<pid_t> menuBarOwner() {
  if (const auto stuck = ShellWorld::shared().menuBarOwner) return stuck;
  // Never an agent or an accessory application: the bar stays with the regular one before it.
  return Desktop::shared().menuBarOwnerPid();
}

std::string askingApplicationName() {
  return platform::Bundle::main().infoString("CFBundleName").value_or("Quorvel");
}

ShellWorld& ShellWorld::shared() {
  static auto* world = new ShellWorld();
  return *world;
}

void ShellWorld::reset() { *this = ShellWorld{}; }

std::uint32_t showAskBox(std::optional<platform::Rect> global, Permission permission) {
  Desktop& desktop = Desktop::shared();
  // The same agent shows the Accessibility ask; it runs while a box is up, so it can be activated.
  const pid_t pid = AXWorld::kAskBoxPid;
  if (!process(pid)) {
    // An agent: it never owns the menu bar, and only an observer of the running applications hears it start.
    SimProcess agent{pid, std::string("com.apple.accessibility.") + kAskBoxOwner, kAskBoxOwner,
                     std::string("/System/Library/CoreServices/") + kAskBoxOwner + ".app"};
    agent.role = BundleRole::agent;
    agent.activationPolicy = platform::ActivationPolicy::accessory;
    desktop.processes().push_back(std::move(agent));
    announceLaunch(pid);
  }
  // One box at a time: the one up comes forward.
  {
    const auto held = desktop.lock();
    std::erase_if(desktop.windows(), [](const SimWindow& w) { return w.ownerName == kAskBoxOwner; });
  }
  ShellWorld& shell = ShellWorld::shared();
  shell.askBoxPermission = permission;
  shell.askBoxPressed.reset();
  // Activation goes back to the application in front as the box came up.
  shell.activeBeforeAskBox.reset();
  noteAskBoxActivated(desktop.frontmostPid());
  desktop.record("ask box shown");
  const std::uint32_t number =
      addFrontWindow(*process(pid), global.value_or(alertPlacedOnMainDisplay(AskBoxArt::kSize)), "");
  {
    const auto held = desktop.lock();
    for (SimWindow& window : desktop.windows()) {
      if (window.number != number) continue;
      const platform::Size size = window.bounds.size;
      const AskBoxArt::Text text = AskBoxArt::text(permission == Permission::accessibility, askingApplicationName());
      window.draw = [text, size](double scale) {
        return AskBoxArt::draw(text, size, scale, ShellWorld::shared().askBoxPressed);
      };
      window.onEvent = [size](const platform::Event& event) { takeAskBoxInput(event, size); };
      window.titledShadow = true;
    }
  }
  // The box comes up active, with the keyboard: Return and Escape answer it at once.
  bringToFront(pid);
  return number;
}

bool askBoxUp() {
  return std::ranges::any_of(Desktop::shared().windows(),
                             [](const SimWindow& w) { return w.ownerName == kAskBoxOwner && w.onScreen; });
}

void answerAskBox(Permission permission, bool grant) {
  Desktop& desktop = Desktop::shared();
  closeAskBox(grant ? "ask box granted" : "ask box closed");
  if (!grant) return;
  // A change of the Accessibility grant is announced as the system does.
  if (permission == Permission::accessibility) AXWorld::setTrusted(desktop, true);
  else desktop.permissions()[permission].granted = true;
}

void noteAskBoxPermissionGranted(Permission permission) {
  if (askBoxUp() && ShellWorld::shared().askBoxPermission == permission) closeAskBox("ask box gone with the grant");
}

void noteAskBoxActivated(std::optional<pid_t> previous) {
  ShellWorld& shell = ShellWorld::shared();
  if (!shell.activeBeforeAskBox && previous && *previous != AXWorld::kAskBoxPid) shell.activeBeforeAskBox = previous;
}



// --- System Settings ---

namespace {

using SystemSettingsArt::Page;

const SimWindow* settingsWindowRecord() {
  const auto pid = pidOf(kSystemSettingsBundleIdentifier);
  if (!pid) return nullptr;
  for (const SimWindow& window : Desktop::shared().windows()) {
    if (window.ownerPid == *pid && window.layer == 0) return &window;
  }
  return nullptr;
}

bool permissionGranted(Permission permission, bool* asked) {
  auto& records = Desktop::shared().permissions();
  const auto found = records.find(permission);
  if (found == records.end()) return false;
  if (asked) *asked = found->second.requests > 0 || found->second.granted;
  return found->second.granted;
}

// The program's row on a page, when it asked for what the page grants; none when it never did.
std::optional<SystemSettingsArt::Row> ownRow(Page page) {
  SystemSettingsArt::Row row{askingApplicationName(), "", false};
  bool asked = false;
  switch (page) {
    case Page::accessibility: row.on = permissionGranted(Permission::accessibility, &asked); break;
    case Page::screenRecording: row.on = permissionGranted(Permission::screenRecording, &asked); break;
    case Page::inputMonitoring: {
      const auto access = InputWorld::shared().keyboard().inputMonitoring;
      asked = access != platform::InputMonitoring::Access::unknown;
      row.on = access == platform::InputMonitoring::Access::granted;
      break;
    }
    case Page::automation: {
      const AutomationConsent consent = ScriptWorld::shared().consent(NotesWorld::kBundleIdentifier);
      asked = consent != AutomationConsent::notAsked;
      row.detail = "Notes";
      row.on = consent == AutomationConsent::granted;
      break;
    }
    case Page::loginItems: {
      const auto status = Desktop::shared().loginItem().status;
      asked = status != platform::LoginItem::Status::notRegistered;
      row.on = status == platform::LoginItem::Status::enabled;
      break;
    }
    case Page::notifications: {
      const auto status = ShellWorld::shared().notificationStatus;
      asked = status != platform::NotificationAuthorizationStatus::notDetermined;
      row.on = status == platform::NotificationAuthorizationStatus::authorized ||
               status == platform::NotificationAuthorizationStatus::provisional;
      break;
    }
    case Page::fullDiskAccess:  // no application asks for it: the user adds them by hand
    case Page::privacyAndSecurity: return std::nullopt;
  }
  if (!asked) return std::nullopt;
  return row;
}

// The user turns the program's switch on a page: the same change the console's commands make.
void setOwnSwitch(Page page, bool on) {
  Driver driver;
  switch (page) {
    case Page::accessibility: return on ? driver.grant(Permission::accessibility) : driver.deny(Permission::accessibility);
    case Page::screenRecording:
      return on ? driver.grant(Permission::screenRecording) : driver.deny(Permission::screenRecording);
    case Page::inputMonitoring:
      return driver.setInputMonitoring(on ? platform::InputMonitoring::Access::granted
                                          : platform::InputMonitoring::Access::denied);
    case Page::automation: return driver.setNotesAutomation(on ? AutomationConsent::granted : AutomationConsent::denied);
    case Page::loginItems:
      // Turned off here, the item stays registered and waits for the user's approval again.
      return driver.setLoginItemStatus(on ? platform::LoginItem::Status::enabled
                                          : platform::LoginItem::Status::requiresApproval);
    case Page::notifications:
      ShellWorld::shared().notificationStatus =
          on ? platform::NotificationAuthorizationStatus::authorized : platform::NotificationAuthorizationStatus::denied;
      return;
    case Page::fullDiskAccess:
    case Page::privacyAndSecurity: return;
  }
}

// The sidebar entry a page sits under, as the window selects it.
Page sidebarPageOfPage(Page page) {
  if (page == Page::notifications || page == Page::loginItems) return page;
  return Page::privacyAndSecurity;
}

void showSettingsPage(Page page) {
  ShellWorld::shared().settingsPage = page;
  const auto held = Desktop::shared().lock();
  const auto pid = pidOf(kSystemSettingsBundleIdentifier);
  for (SimWindow& window : Desktop::shared().windows()) {
    if (pid && window.ownerPid == *pid && window.layer == 0) window.name = SystemSettingsArt::title(page);
  }
}

// System Settings goes with its window, as it does when its last window closes; activation
// passes to the application whose window is in front then.
void closeSystemSettings(pid_t pid) {
  Desktop& desktop = Desktop::shared();
  const bool wasFront = desktop.frontmostPid() == pid;
  Driver().quitApp(pid);
  ShellWorld::shared().settingsPressed.reset();
  if (!wasFront) return;
  for (const SimWindow& window : desktop.windows()) {
    if (window.layer != 0 || !window.onScreen || window.ownerName == kAskBoxOwner) continue;
    const bool own = window.ownerPid == platform::ProcessInfo::processIdentifier();
    if (own || process(window.ownerPid)) return bringToFront(window.ownerPid);
  }
  desktop.setFrontmostPid(std::nullopt);
}

void takeSettingsInput(const platform::Event& event, pid_t pid, platform::Size size) {
  ShellWorld& shell = ShellWorld::shared();
  const platform::Point inWindow{event.locationInWindow.x, size.height - event.locationInWindow.y};
  switch (event.type) {
    case platform::EventType::leftMouseDown:
      shell.settingsPressed = SystemSettingsArt::hitAt(systemSettingsContent(), inWindow, size);
      return;
    case platform::EventType::leftMouseUp: {
      const auto pressed = std::exchange(shell.settingsPressed, std::nullopt);
      const SystemSettingsArt::Content content = systemSettingsContent();
      if (!pressed || SystemSettingsArt::hitAt(content, inWindow, size) != pressed) return;
      switch (pressed->kind) {
        case SystemSettingsArt::Hit::Kind::closeButton: return closeSystemSettings(pid);
        case SystemSettingsArt::Hit::Kind::sidebarEntry:
        case SystemSettingsArt::Hit::Kind::pageEntry: return showSettingsPage(pressed->page);
        case SystemSettingsArt::Hit::Kind::rowSwitch:
          if (pressed->row < content.rows.size()) setOwnSwitch(content.page, !content.rows[pressed->row].on);
          return;
      }
      return;
    }
    case platform::EventType::keyDown: {
      constexpr std::uint16_t kW = 13;
      const std::uint64_t held = event.modifierFlags & platform::ModifierFlag::deviceIndependent;
      if (event.keyCode == kW && held == platform::ModifierFlag::command) closeSystemSettings(pid);
      return;
    }
    default:
      return;
  }
}

}  // namespace

pid_t launchSystemSettings() {
  Desktop& desktop = Desktop::shared();
  pid_t pid = 0;
  if (const auto running = pidOf(kSystemSettingsBundleIdentifier)) {
    pid = *running;
  } else {
    pid = desktop.nextPid();
    desktop.processes().push_back(SimProcess{pid, kSystemSettingsBundleIdentifier, "System Settings",
                                             "/System/Applications/System Settings.app"});
    const platform::Size size = SystemSettingsArt::kSize;
    const std::uint32_t number = addFrontWindow(*process(pid), centredOnMainDisplay(size),
                                                SystemSettingsArt::title(ShellWorld::shared().settingsPage));
    const auto held = desktop.lock();
    for (SimWindow& window : desktop.windows()) {
      if (window.number != number) continue;
      window.titledShadow = true;
      window.draw = [pid, size](double scale) {
        const bool active = Desktop::shared().frontmostPid() == pid;
        return SystemSettingsArt::draw(systemSettingsContent(), size, scale, active);
      };
      window.onEvent = [pid, size](const platform::Event& event) { takeSettingsInput(event, pid, size); };
    }
    desktop.record("launch " + std::to_string(pid) + " " + kSystemSettingsBundleIdentifier);
    announceLaunch(pid);
  }
  platform::Workspace::activate(pid, platform::Workspace::ActivationOptions::allWindows);
  return pid;
}

std::optional<pid_t> systemSettingsPid() { return pidOf(kSystemSettingsBundleIdentifier); }

std::optional<std::uint32_t> systemSettingsWindow() {
  const SimWindow* window = settingsWindowRecord();
  return window ? std::optional(window->number) : std::nullopt;
}

SystemSettingsArt::Content systemSettingsContent() {
  SystemSettingsArt::Content content;
  content.page = ShellWorld::shared().settingsPage;
  if (auto row = ownRow(content.page)) content.rows.push_back(std::move(*row));
  return content;
}

std::optional<std::vector<SystemWindowControl>> systemWindowControls(std::uint32_t number) {
  const auto& windows = Desktop::shared().windows();
  const auto found = std::ranges::find(windows, number, &SimWindow::number);
  if (found == windows.end() || !found->onScreen) return std::nullopt;
  const SimWindow& window = *found;
  const auto placed = [&](platform::Rect inWindow) { return inWindow.offsetBy(window.bounds.minX(), window.bounds.minY()); };
  std::vector<SystemWindowControl> controls;
  if (window.ownerName == kAskBoxOwner) {
    for (const AskBoxArt::Button button : {AskBoxArt::Button::openSettings, AskBoxArt::Button::deny}) {
      const std::string key = button == AskBoxArt::Button::openSettings ? " key=return" : " key=escape";
      controls.push_back({"Button \"" + AskBoxArt::buttonTitle(button) + "\"" + key,
                          placed(AskBoxArt::buttonFrame(button, window.bounds.size))});
    }
    return controls;
  }
  if (!settingsWindowRecord() || settingsWindowRecord()->number != number) return std::nullopt;
  const SystemSettingsArt::Content content = systemSettingsContent();
  controls.push_back({"Button \"close\"", placed(SystemSettingsArt::closeButtonFrame())});
  for (const Page page : {Page::notifications, Page::loginItems, Page::privacyAndSecurity}) {
    const auto frame = SystemSettingsArt::sidebarFrame(page);
    const std::string name = page == Page::loginItems ? "General" : SystemSettingsArt::title(page);
    if (frame) controls.push_back({"SidebarRow \"" + name + "\"" + (sidebarPageOfPage(content.page) == page ? " selected" : ""), placed(*frame)});
  }
  if (content.page == Page::privacyAndSecurity) {
    for (const Page page : SystemSettingsArt::privacyPages()) {
      controls.push_back({"Row \"" + SystemSettingsArt::title(page) + "\"",
                          placed(*SystemSettingsArt::pageEntryFrame(page, window.bounds.size))});
    }
  }
  for (std::size_t row = 0; row < content.rows.size(); ++row) {
    const SystemSettingsArt::Row& listed = content.rows[row];
    const std::string name = listed.detail.empty() ? listed.application : listed.application + " \u203A " + listed.detail;
    controls.push_back({"Switch \"" + name + "\"" + (listed.on ? " on" : " off"),
                        placed(SystemSettingsArt::switchFrame(content, row, window.bounds.size))});
  }
  return controls;
}

void openSystemSettingsPage(const std::string& url) {
  showSettingsPage(SystemSettingsArt::pageForURL(url));
  launchSystemSettings();
}

}  // namespace sim

namespace platform {

bool Workspace::activate(pid_t pid, ActivationOptions options) {
  const bool activated = activate(pid);
  if (!activated || options != ActivationOptions::allWindows) return activated;
  // Every window of the application comes in front of its layer, keeping their own order.
  sim::orderApplicationWindowsFront(pid);
  return true;
}

std::optional<RunningApplication> Workspace::menuBarOwningApplication() {
  if (const auto owner = sim::menuBarOwner()) return application(*owner);
  return std::nullopt;
}

bool Workspace::terminate(pid_t pid) {
  sim::Desktop& desktop = sim::Desktop::shared();
  const sim::SimProcess* target = sim::process(pid);
  if (!target) return false;
  desktop.record("quit request " + std::to_string(pid));
  const auto& answers = sim::ShellWorld::shared().quitAnswers;
  const auto answer = answers.find(target->bundleIdentifier);
  const std::optional<double> after = answer == answers.end() ? std::optional<double>(0.0) : answer->second.after;
  if (!after) return true;  // it refuses
  MainQueue::asyncAfter(*after, [pid] {
    if (sim::process(pid)) sim::Driver().quitApp(pid);
  });
  return true;
}

void SharedApplication::deactivate() {
  sim::Desktop& desktop = sim::Desktop::shared();
  desktop.record("deactivate self");
  if (!isActive()) return;
  desktop.setFrontmostPid(std::nullopt);
  desktop.ui().appActiveOverride.reset();
  Window::applicationActivationChanged(false);
  NotificationCenter::shared().post(kDidResignActiveNotification);
}

std::vector<Window*> SharedApplication::orderedWindows() {
  sim::Desktop& desktop = sim::Desktop::shared();
  std::vector<const sim::SimWindow*> listed;
  for (const auto& window : desktop.windows()) {
    if (window.ownerPid == ProcessInfo::processIdentifier()) listed.push_back(&window);
  }
  std::stable_sort(listed.begin(), listed.end(), [](const auto* a, const auto* b) { return a->layer > b->layer; });
  std::vector<Window*> out;
  for (const auto* entry : listed) {
    if (Window* window = Window::withNumber(entry->number)) out.push_back(window);
  }
  for (Window* window : Window::all()) {
    if (std::ranges::find(out, window) == out.end()) out.push_back(window);
  }
  return out;
}

}  // namespace platform
