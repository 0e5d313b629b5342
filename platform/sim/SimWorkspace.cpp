#include "platform/Workspace.h"
#include "platform/sim/SimURLHandlers.h"

#include "platform/Bundle.h"
#include "platform/Canvas.h"
#include "platform/Color.h"
#include "platform/MainQueue.h"
#include "platform/NotificationCenter.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/SystemLocations.h"
#include "platform/ProcessInfo.h"
#include "platform/posix/Process.h"
#include "platform/sim/AppIconArt.h"
#include "platform/sim/Desktop.h"
#include "platform/sim/Driver.h"
#include "platform/sim/ScriptWorld.h"
#include "platform/sim/ShellWorld.h"
#include "platform/sim/SimActivation.h"
#include "platform/sim/SimWorkspace.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <map>
#include <mutex>

namespace platform {
namespace {

std::optional<std::string> nonEmpty(std::string text) {
  if (text.empty()) return std::nullopt;
  return text;
}

// A bundle's executable sits in Contents/MacOS under the bundle's name.
std::optional<std::string> executableOf(const sim::SimProcess& process) {
  if (!process.executablePath.empty()) return process.executablePath;
  if (process.bundlePath.empty()) return std::nullopt;
  return process.bundlePath + "/Contents/MacOS/" + process.name;
}

RunningApplication ownApplication() {
  const Bundle& bundle = Bundle::main();
  const pid_t own = ProcessInfo::processIdentifier();
  RunningApplication app{own, bundle.identifier(), "Quorvel", bundle.path(), sim::Desktop::shared().frontmostPid() == own};
  app.executablePath = bundle.executablePath();
  app.activationPolicy = SharedApplication::activationPolicy();
  if (!app.executablePath && !ProcessInfo::arguments().empty()) app.executablePath = ProcessInfo::arguments().front();
  app.icon = Workspace::iconForFile(bundle.path());
  return app;
}

RunningApplication applicationOf(const sim::SimProcess& process, bool active) {
  RunningApplication app{process.pid, nonEmpty(process.bundleIdentifier), process.name, nonEmpty(process.bundlePath),
                         active};
  app.executablePath = executableOf(process);
  app.activationPolicy = process.activationPolicy;
  app.icon = Workspace::iconForFile(process.bundlePath.empty() ? app.executablePath.value_or("") : process.bundlePath);
  return app;
}

// The name of an application or extension bundle ("Pixel Forge" of ".../Pixel Forge.app").
std::optional<std::string> bundleName(const std::string& path) {
  const std::size_t dot = path.rfind('.');
  if (dot == std::string::npos) return std::nullopt;
  const std::string_view extension = std::string_view(path).substr(dot);
  if (extension != ".app" && extension != ".appex") return std::nullopt;
  const std::size_t slash = path.rfind('/', dot);
  const std::size_t start = slash == std::string::npos ? 0 : slash + 1;
  return path.substr(start, dot - start);
}

// Plain pictures by kind: an application or extension is a tile with a glyph and colour of its
// own name, a folder a blue folder, anything else a white page.
ImageRef drawFileIcon(const std::string& path) {
  Canvas canvas(64, 64, 2);
  if (const auto bundle = bundleName(path)) {
    return path.ends_with(".appex") ? sim::AppIconArt::settingsExtensionIcon(*bundle) : sim::AppIconArt::applicationIcon(*bundle);
  }
  if (Files::isFolder(path)) {
    canvas.fillRoundedRect(Rect::make(2, 6, 12, 6), 2, Color::rgb(84, 160, 230));
    canvas.fillRoundedRect(Rect::make(2, 9, 28, 19), 3, Color::rgb(108, 182, 242));
  } else {
    canvas.fillRect(Rect::make(7, 3, 18, 26), Color::rgb(250, 250, 250));
    canvas.strokeRect(Rect::make(7, 3, 18, 26), Color::rgb(150, 150, 150), 1);
  }
  return canvas.finish();
}

// The installed bundle with this identifier in the system's application folders, as the
// system's application database would know it.
std::optional<std::string> installedBundle(const std::string& bundleIdentifier) {
  for (const char* folder : {"/Applications", "/System/Applications", "/System/Applications/Utilities",
                             "/System/Library/CoreServices"}) {
    const std::string local = SystemLocations::path(folder);
    const auto names = Files::listFolder(local);
    if (!names) continue;
    std::vector<std::string> sorted = *names;
    std::ranges::sort(sorted);
    for (const auto& name : sorted) {
      if (!name.ends_with(".app")) continue;
      const std::string path = local + "/" + name;
      const auto bundle = Bundle::at(path);
      if (bundle && bundle->identifier() == bundleIdentifier) return path;
    }
  }
  return std::nullopt;
}

}  // namespace

std::vector<RunningApplication> Workspace::runningApplications() {
  sim::Desktop& desktop = sim::Desktop::shared();
  std::vector<RunningApplication> out{ownApplication()};
  for (const auto& process : desktop.processes()) {
    out.push_back(applicationOf(process, desktop.frontmostPid() == process.pid));
  }
  if (desktop.usesRealProcesses()) {
    // Real copies count as running on this desktop only when they share its home: the home
    // stands for the login session.
    const std::string home = Paths::home();
    for (const auto& other : posix::runningBundleProcesses()) {
      if (other.pid == ProcessInfo::processIdentifier() || other.home != home) continue;
      RunningApplication app{other.pid, other.bundleIdentifier, other.name, other.bundlePath, false};
      const auto bundle = Bundle::at(other.bundlePath);
      app.executablePath = bundle ? bundle->executablePath() : std::nullopt;
      app.icon = iconForFile(other.bundlePath);
      out.push_back(std::move(app));
    }
  }
  return out;
}

std::optional<std::string> Workspace::urlForApplication(const std::string& bundleIdentifier) {
  if (bundleIdentifier.empty()) return std::nullopt;
  for (const auto& process : sim::Desktop::shared().processes()) {
    if (process.bundleIdentifier == bundleIdentifier && !process.bundlePath.empty()) return process.bundlePath;
  }
  const auto& installed = sim::ShellWorld::shared().applicationLocations;
  if (const auto found = installed.find(bundleIdentifier); found != installed.end()) return found->second;
  return installedBundle(bundleIdentifier);
}

ImageRef Workspace::iconForFile(const std::string& path) {
  if (path.empty()) return nullptr;
  // Asking twice gives the same picture, as the system's icon cache does. Applications each
  // have their own; every folder shares one and every other file another, so a folder of
  // many thousand files costs two pictures, not one each.
  const std::string key = bundleName(path) ? path : Files::isFolder(path) ? std::string("/") : std::string();
  static std::mutex lock;
  static std::map<std::string, ImageRef> drawn;
  const std::lock_guard held(lock);
  auto& icon = drawn[key];
  if (!icon) icon = drawFileIcon(path);
  return icon;
}

ImageRef Workspace::iconForContentType(const std::string& contentType) {
  if (contentType.empty()) return nullptr;
  static std::mutex lock;
  static std::map<std::string, ImageRef> drawn;
  const std::lock_guard held(lock);
  auto& icon = drawn[contentType];
  if (!icon) {
    // A folder type draws the folder, every other type the plain page.
    Canvas canvas(64, 64, 2);
    if (contentType == "public.folder") {
      canvas.fillRoundedRect(Rect::make(2, 6, 12, 6), 2, Color::rgb(84, 160, 230));
      canvas.fillRoundedRect(Rect::make(2, 9, 28, 19), 3, Color::rgb(108, 182, 242));
    } else {
      canvas.fillRect(Rect::make(7, 3, 18, 26), Color::rgb(250, 250, 250));
      canvas.strokeRect(Rect::make(7, 3, 18, 26), Color::rgb(150, 150, 150), 1);
    }
    icon = canvas.finish();
  }
  return icon;
}

std::vector<RunningApplication> Workspace::runningApplications(const std::string& bundleIdentifier) {
  auto all = runningApplications();
  std::erase_if(all, [&](const RunningApplication& app) { return app.bundleIdentifier != bundleIdentifier; });
  return all;
}

std::optional<RunningApplication> Workspace::application(pid_t pid) {
  // The desktop's own processes first, in the list's order: real copies are read from /proc
  // only for a pid the desktop does not know.
  if (pid == ProcessInfo::processIdentifier()) return ownApplication();
  sim::Desktop& desktop = sim::Desktop::shared();
  for (const auto& process : desktop.processes()) {
    if (process.pid == pid) return applicationOf(process, desktop.frontmostPid() == pid);
  }
  for (auto& app : runningApplications()) {
    if (app.processIdentifier == pid) return app;
  }
  return std::nullopt;
}

std::optional<RunningApplication> Workspace::frontmostApplication() {
  auto front = sim::Desktop::shared().frontmostPid();
  if (!front) return std::nullopt;
  return application(*front);
}

bool Workspace::activate(pid_t pid) {
  sim::Desktop& desktop = sim::Desktop::shared();
  desktop.record("activate " + std::to_string(pid));
  const auto known = std::ranges::any_of(desktop.processes(), [&](const auto& p) { return p.pid == pid; });
  if (known || pid == ProcessInfo::processIdentifier()) {
    sim::bringToFront(pid);
    return true;
  }
  // Another real copy of the program: it brings itself forward when told.
  return desktop.usesRealProcesses() && posix::askToActivate(pid);
}

void Workspace::openApplication(const std::string& bundlePath, const OpenConfiguration& configuration,
                                OpenCompletion completion) {
  sim::Desktop& desktop = sim::Desktop::shared();
  std::string line = "open app " + bundlePath;
  for (const auto& argument : configuration.arguments) line += " " + argument;
  if (configuration.createsNewApplicationInstance) line += " new-instance";
  if (!configuration.activates) line += " no-activate";
  if (configuration.hides) line += " hidden";
  if (!configuration.addsToRecentItems) line += " no-recents";
  desktop.record(line);

  if (auto answer = desktop.takeOpenAnswer()) {
    if (!answer->after) return;  // never answered
    const bool opened = answer->opened;
    const bool failed = answer->error.has_value();
    const std::string errorText = answer->error.value_or("");
    MainQueue::asyncAfter(*answer->after, [opened, failed, errorText, bundlePath, completion] {
      std::optional<RunningApplication> app;
      if (opened) {
        const auto bundle = Bundle::at(bundlePath);
        app = RunningApplication{sim::Desktop::shared().nextPid(), bundle ? bundle->identifier() : std::nullopt,
                                 "Quorvel", bundlePath, false};
      }
      std::optional<OpenError> error;
      if (failed) error = OpenError{errorText};
      completion(app, error);
    });
    return;
  }
  // The simulated system's own scriptable applications (Notes) start inside the world.
  if (sim::ScriptWorld::shared().open(bundlePath, [completion](pid_t pid) {
        if (completion) completion(Workspace::application(pid), std::nullopt);
      })) {
    return;
  }
  if (sim::openSampleApplication(bundlePath, configuration, completion)) return;
  if (!desktop.usesRealProcesses()) {
    MainQueue::async([completion] { completion(std::nullopt, OpenError{"no application could be opened"}); });
    return;
  }
  const auto bundle = Bundle::at(bundlePath);
  const auto executable = bundle ? bundle->executablePath() : std::nullopt;
  if (!executable) {
    MainQueue::async([completion, bundlePath] {
      completion(std::nullopt, OpenError{"The application at " + bundlePath + " cannot be opened."});
    });
    return;
  }
  auto started = posix::spawnDetached(*executable, configuration.arguments);
  MainQueue::async([completion, started, bundle, bundlePath] {
    if (!started) {
      completion(std::nullopt, OpenError{started.error()});
      return;
    }
    completion(RunningApplication{*started, bundle->identifier(), "Quorvel", bundlePath, false}, std::nullopt);
  });
}

bool Workspace::open(const std::string& url) {
  if (sim::URLHandlers::opensFailNow()) return false;
  sim::Desktop::shared().record("open url " + url);
  if (url.starts_with("x-apple.systempreferences:")) sim::openSystemSettingsPage(url);
  // A folder opens in Finder; a document in its default application when that is one of the
  // system's own.
  if (const auto path = sim::localPathOf(url); path && Files::isFolder(*path) && !isFilePackage(*path)) {
    sim::showInFileViewer(*path);
  } else if (path && Files::exists(*path)) {
    if (const auto application = urlForApplicationToOpen(*path)) (void)sim::openSampleApplication(*application, {}, {});
  }
  return true;
}

bool Workspace::accessibilityDisplayShouldReduceTransparency() { return sim::ShellWorld::shared().reduceTransparency; }

bool Workspace::accessibilityDisplayShouldIncreaseContrast() { return sim::ShellWorld::shared().increaseContrast; }

}  // namespace platform

namespace sim {
namespace {

void setDisplayOption(bool& option, bool on) {
  if (option == on) return;
  option = on;
  platform::MainQueue::async([] {
    platform::NotificationCenter::shared().post(platform::Workspace::kAccessibilityDisplayOptionsDidChangeNotification);
  });
}

void postOnMainQueue(const char* name, platform::ValueDictionary userInfo = {}) {
  platform::MainQueue::async([name, userInfo = std::move(userInfo)] {
    platform::NotificationCenter::shared().post(platform::Notification{name, {}, userInfo});
  });
}

// The running-applications observers, by the id each observation holds.
std::map<std::uint64_t, std::function<void()>>& runningApplicationsObservers() {
  static auto* observers = new std::map<std::uint64_t, std::function<void()>>();
  return *observers;
}
std::uint64_t nextObservationId = 1;

// Every observer, on the main queue, as the list stands by then; one that ends meanwhile is not told.
void tellRunningApplicationsObservers() {
  platform::MainQueue::async([] {
    std::vector<std::uint64_t> ids;
    for (const auto& [id, changed] : runningApplicationsObservers()) ids.push_back(id);
    for (const std::uint64_t id : ids) {
      const auto found = runningApplicationsObservers().find(id);
      if (found == runningApplicationsObservers().end()) continue;
      const auto changed = found->second;
      if (changed) changed();
    }
  });
}

// The system posts the launch and quit notices for ordinary applications alone.
bool announcedByNotices(const SimProcess& process) { return process.role == BundleRole::ordinary; }

const SimProcess* runningProcess(pid_t pid) {
  const auto& processes = Desktop::shared().processes();
  const auto found = std::ranges::find(processes, pid, &SimProcess::pid);
  return found == processes.end() ? nullptr : &*found;
}

}  // namespace

void announceLaunch(pid_t pid) {
  const SimProcess* launched = runningProcess(pid);
  if (!launched) return;
  tellRunningApplicationsObservers();
  if (!announcedByNotices(*launched)) return;
  const platform::RunningApplication atLaunch = platform::applicationOf(*launched, false);
  platform::MainQueue::async([pid, atLaunch] {
    // Observers read the entry as it is when they hear the news; one that already ended keeps
    // the entry it started with.
    const SimProcess* running = runningProcess(pid);
    const platform::RunningApplication app =
        running ? platform::applicationOf(*running, Desktop::shared().frontmostPid() == pid) : atLaunch;
    platform::NotificationCenter::shared().post(platform::Notification{
        platform::Workspace::kDidLaunchApplicationNotification, {}, platform::Workspace::userInfoFor(app)});
  });
}

void announceTermination(const SimProcess& ended) {
  tellRunningApplicationsObservers();
  if (!announcedByNotices(ended)) return;
  postOnMainQueue(platform::Workspace::kDidTerminateApplicationNotification,
                  platform::Workspace::userInfoFor(platform::applicationOf(ended, false)));
}

void forgetRunningApplicationsObserversForTesting() { runningApplicationsObservers().clear(); }

void Driver::sleepAndWake() {
  sleep();
  wake();
}


void Driver::setReduceTransparency(bool on) { setDisplayOption(ShellWorld::shared().reduceTransparency, on); }

void Driver::setIncreaseContrast(bool on) { setDisplayOption(ShellWorld::shared().increaseContrast, on); }

void Driver::makeBareProcess(pid_t pid, std::optional<std::string> executablePath) {
  const auto held = desktop_.lock();
  for (auto& process : desktop_.processes()) {
    if (process.pid != pid) continue;
    process.bundleIdentifier.clear();
    process.bundlePath.clear();
    process.executablePath = executablePath.value_or("");
  }
  // Its items and windows carried the identifier too.
  std::vector<std::uint64_t> owned;
  for (const auto& item : desktop_.bar().items()) {
    if (item.ownerPid == pid) owned.push_back(item.id);
  }
  for (const std::uint64_t id : owned) desktop_.bar().item(id)->bundleIdentifier.clear();
  for (auto& window : desktop_.windows()) {
    if (window.ownerPid == pid) window.bundleIdentifier.clear();
  }
  desktop_.record("bare process " + std::to_string(pid));
}

void Driver::setActivationPolicy(pid_t pid, platform::ActivationPolicy policy) {
  for (auto& process : desktop_.processes()) {
    if (process.pid == pid) process.activationPolicy = policy;
  }
}

void Driver::setApplicationLocation(const std::string& bundleIdentifier, std::optional<std::string> path) {
  auto& installed = ShellWorld::shared().applicationLocations;
  if (path) {
    installed[bundleIdentifier] = *path;
  } else {
    installed.erase(bundleIdentifier);
  }
}

}  // namespace sim

namespace platform {

RunningApplicationsObservation::RunningApplicationsObservation(std::function<void()> changed)
    : id_(sim::nextObservationId++) {
  sim::runningApplicationsObservers()[id_] = std::move(changed);
}

RunningApplicationsObservation::~RunningApplicationsObservation() { sim::runningApplicationsObservers().erase(id_); }

}  // namespace platform
