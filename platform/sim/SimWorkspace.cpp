#include "platform/Workspace.h"

#include "platform/Bundle.h"
#include "platform/MainQueue.h"
#include "platform/NotificationCenter.h"
#include "platform/Paths.h"
#include "platform/ProcessInfo.h"
#include "platform/posix/Process.h"
#include "platform/sim/Desktop.h"
#include "platform/sim/Driver.h"
#include "platform/sim/ShellWorld.h"
#include "platform/sim/SimActivation.h"

#include <algorithm>

namespace platform {
namespace {

RunningApplication ownApplication() {
  const Bundle& bundle = Bundle::main();
  const pid_t own = ProcessInfo::processIdentifier();
  return RunningApplication{own, bundle.identifier(), "Quorvel", bundle.path(),
                            sim::Desktop::shared().frontmostPid() == own};
}

}  // namespace

std::vector<RunningApplication> Workspace::runningApplications() {
  sim::Desktop& desktop = sim::Desktop::shared();
  std::vector<RunningApplication> out{ownApplication()};
  for (const auto& process : desktop.processes()) {
    out.push_back(RunningApplication{process.pid, process.bundleIdentifier, process.name, process.bundlePath,
                                     desktop.frontmostPid() == process.pid});
  }
  if (desktop.usesRealProcesses()) {
    // Real copies count as running on this desktop only when they share its home: the home
    // stands for the login session.
    const std::string home = Paths::home();
    for (const auto& other : posix::runningBundleProcesses()) {
      if (other.pid == ProcessInfo::processIdentifier() || other.home != home) continue;
      out.push_back(RunningApplication{other.pid, other.bundleIdentifier, other.name, other.bundlePath, false});
    }
  }
  return out;
}

std::vector<RunningApplication> Workspace::runningApplications(const std::string& bundleIdentifier) {
  auto all = runningApplications();
  std::erase_if(all, [&](const RunningApplication& app) { return app.bundleIdentifier != bundleIdentifier; });
  return all;
}

std::optional<RunningApplication> Workspace::application(pid_t pid) {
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
  sim::Desktop::shared().record("open url " + url);
  if (url.starts_with("x-apple.systempreferences:")) sim::openSystemSettingsPage(url);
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

}  // namespace

void Driver::setReduceTransparency(bool on) { setDisplayOption(ShellWorld::shared().reduceTransparency, on); }

void Driver::setIncreaseContrast(bool on) { setDisplayOption(ShellWorld::shared().increaseContrast, on); }

}  // namespace sim
