#include "platform/sim/ShellWorld.h"

#include "platform/Bundle.h"
#include "platform/Event.h"
#include "platform/MainQueue.h"
#include "platform/NotificationCenter.h"
#include "platform/ProcessInfo.h"
#include "platform/SharedApplication.h"
#include "platform/Window.h"
#include "platform/Workspace.h"
#include "platform/sim/AXWorld.h"
#include "platform/sim/Desktop.h"
#include "platform/sim/Driver.h"
#include "platform/sim/SimActivation.h"

#include <algorithm>
#include <utility>

namespace sim {
namespace {

constexpr platform::Size kSystemSettingsSize{715, 640};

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

std::string askingApplicationName() {
  return platform::Bundle::main().infoString("CFBundleName").value_or("Quorvel");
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
    desktop.processes().push_back(SimProcess{pid, std::string("com.apple.accessibility.") + kAskBoxOwner, kAskBoxOwner,
                                             std::string("/System/Library/CoreServices/") + kAskBoxOwner + ".app"});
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
      addFrontWindow(*process(pid), global.value_or(centredOnMainDisplay(AskBoxArt::kSize)), "");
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

pid_t launchSystemSettings() {
  Desktop& desktop = Desktop::shared();
  pid_t pid = 0;
  if (const auto running = pidOf(kSystemSettingsBundleIdentifier)) {
    pid = *running;
  } else {
    pid = desktop.nextPid();
    desktop.processes().push_back(SimProcess{pid, kSystemSettingsBundleIdentifier, "System Settings",
                                             "/System/Applications/System Settings.app"});
    addFrontWindow(*process(pid), centredOnMainDisplay(kSystemSettingsSize), "Privacy & Security");
    desktop.record("launch " + std::to_string(pid) + " " + kSystemSettingsBundleIdentifier);
  }
  platform::Workspace::activate(pid, platform::Workspace::ActivationOptions::allWindows);
  return pid;
}

std::optional<pid_t> systemSettingsPid() { return pidOf(kSystemSettingsBundleIdentifier); }

void openSystemSettingsPage(const std::string&) { launchSystemSettings(); }

}  // namespace sim

namespace platform {

bool Workspace::activate(pid_t pid, ActivationOptions options) {
  const bool activated = activate(pid);
  if (!activated || options != ActivationOptions::allWindows) return activated;
  // Every window of the application comes in front of its layer, keeping their own order.
  const auto held = sim::Desktop::shared().lock();
  auto& windows = sim::Desktop::shared().windows();
  std::vector<sim::SimWindow> own;
  std::erase_if(windows, [&](sim::SimWindow& w) {
    if (w.ownerPid != pid) return false;
    own.push_back(std::move(w));
    return true;
  });
  for (auto it = own.rbegin(); it != own.rend(); ++it) {
    const auto front = std::find_if(windows.begin(), windows.end(),
                                    [&](const sim::SimWindow& other) { return other.layer <= it->layer; });
    windows.insert(front, std::move(*it));
  }
  return true;
}

std::optional<RunningApplication> Workspace::menuBarOwningApplication() {
  if (const auto owner = sim::ShellWorld::shared().menuBarOwner) return application(*owner);
  return frontmostApplication();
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
