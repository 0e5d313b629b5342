#include "launch/ProcessEntry.h"

#include "app/AppRestart.h"
#include "app/AppTranslocation.h"
#include "app/InstalledCopyHandoff.h"
#include "app/SingleInstanceLock.h"
#include "platform/Bundle.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/MainQueue.h"
#include "platform/Paths.h"
#include "platform/ProcessInfo.h"
#include "platform/RunLoop.h"
#include "platform/SystemLog.h"
#include "platform/Workspace.h"

#include <algorithm>
#include <cstring>

namespace ProcessEntry {
namespace {

const platform::SystemLog& launchLog() {
  static const platform::SystemLog log(platform::kLogSubsystem, "launch");
  return log;
}

std::string ownBundleIdentifier() {
  const auto& identifier = platform::Bundle::main().identifier();
  return identifier && !identifier->empty() ? *identifier : std::string(platform::kFallbackBundleIdentifier);
}

// Shared between the wait loop and the open completion; touched on the main thread only.
struct HandoffOutcome {
  bool done = false;
  bool opened = false;
  std::string error;
};

constexpr platform::TimeInterval kHandoffWait = 15.0;
constexpr platform::TimeInterval kHandoffSlice = 0.05;

// Never released: the lock ends with the process.
std::unique_ptr<SingleInstanceLock>& heldLock() {
  static std::unique_ptr<SingleInstanceLock> held;
  return held;
}

// Running unguarded is allowed (a broken temporary folder must not stop the program), but never silently.
void reportUnguarded(const Environment& environment, const std::string& why) {
  const std::string line = "LAUNCH pid " + std::to_string(platform::ProcessInfo::processIdentifier()) +
                           ": no single-instance lock (" + why + ") - running without the guard against a second copy";
  launchLog().error("Quorvel " + line);
  if (environment.diagnosticsLine) environment.diagnosticsLine(line);
}

}  // namespace

Environment standardEnvironment(std::function<void(const std::string&)> diagnosticsLine) {
  return Environment{InstalledCopyHandoff::kInstalledPath, platform::Paths::temporaryFolder(), platform::sleepFor,
                     std::move(diagnosticsLine)};
}

bool takeLockOrActivateOther(const Environment& environment, bool waitForPredecessor) {
  if (environment.temporaryFolder.empty()) {
    reportUnguarded(environment, "no private temporary folder");
    return true;
  }
  const std::string path = SingleInstanceLock::pathFor(environment.temporaryFolder, ownBundleIdentifier());
  auto lock = std::make_unique<SingleInstanceLock>(path);
  if (!lock->isOpen()) {
    reportUnguarded(environment, path + ": " + std::strerror(lock->openError()));
    return true;
  }
  if (lock->acquire(waitForPredecessor, environment.sleep)) {
    heldLock() = std::move(lock);
    return true;
  }
  const pid_t own = platform::ProcessInfo::processIdentifier();
  launchLog().notice("Quorvel LAUNCH pid " + std::to_string(own) + " parent " +
                     std::to_string(platform::ProcessInfo::parentProcessIdentifier()) +
                     ": another copy holds the single-instance lock - quitting");
  for (const auto& app : platform::Workspace::runningApplications(ownBundleIdentifier())) {
    if (app.processIdentifier == own) continue;
    platform::Workspace::activate(app.processIdentifier);
    break;
  }
  return false;
}

bool handOffToInstalledCopy(const Environment& environment) {
  const platform::Bundle& running = platform::Bundle::main();
  const std::string runningPath = platform::Files::resolvingSymlinks(running.path());
  const std::string installedPath = platform::Files::resolvingSymlinks(environment.installedPath);
  const auto installed = platform::Bundle::at(installedPath);
  std::optional<std::string> originalPath;
  if (InstalledCopyHandoff::isTranslocatedPath(runningPath)) {
    if (auto original = AppTranslocation::originalURL(runningPath)) {
      originalPath = platform::Files::resolvingSymlinks(*original);
    }
  }
  const auto installedBuild = installed ? installed->build() : std::nullopt;
  const bool handOff = InstalledCopyHandoff::shouldHandOff(
      runningPath, installedPath, running.identifier(), installed ? installed->identifier() : std::nullopt,
      running.build(), installedBuild, originalPath);
  if (!handOff) return false;

  auto outcome = std::make_shared<HandoffOutcome>();
  platform::OpenConfiguration configuration;
  configuration.createsNewApplicationInstance = true;
  configuration.activates = false;
  configuration.arguments = {AppRestart::kRestartArgument};
  platform::Workspace::openApplication(
      installedPath, configuration,
      [outcome](std::optional<platform::RunningApplication> app, std::optional<platform::OpenError> error) {
        platform::MainQueue::async([outcome, app, error] {
          outcome->opened = app.has_value() && !error;
          if (error) outcome->error = error->description;
          outcome->done = true;
        });
      });

  platform::RunLoop& loop = platform::RunLoop::main();
  const platform::TimeInterval deadline = loop.uptime() + kHandoffWait;
  while (!outcome->done && loop.uptime() < deadline) {
    loop.runUntil(loop.uptime() + kHandoffSlice, platform::RunLoopMode::defaultMode);
  }

  std::string line = "HANDOFF from " + runningPath + " (build " + running.build().value_or("?") + ") to " +
                     installedPath + " (build " + installedBuild.value_or("?") + "): ";
  if (outcome->opened) {
    line += "opened, this copy quits";
  } else {
    line += "not opened (" + (outcome->done ? outcome->error : std::string("no answer in 15 s")) +
            ") - this copy keeps running";
  }
  if (environment.diagnosticsLine) environment.diagnosticsLine(line);
  launchLog().notice("Quorvel " + line);
  return outcome->opened;
}

void removeStaleTemporaryFiles() {
  // Atomic writes cut short (a kill during a write) leave their temporary files behind.
  for (const auto& folder : {platform::Paths::preferencesFolder(), platform::Paths::dataFolder()}) {
    const int removed = platform::Files::removeStaleTemporaryFiles(folder, platform::Clock::now());
    if (removed > 0) launchLog().notice("removed " + std::to_string(removed) + " stale temporary files in " + folder);
  }
}

void releaseLockForTesting() {
  if (heldLock()) heldLock()->closeForTesting();
  heldLock().reset();
}

Outcome start(const Environment& environment) {
  const auto& arguments = platform::ProcessInfo::arguments();
  const bool waitForPredecessor =
      std::ranges::find(arguments, std::string(AppRestart::kRestartArgument)) != arguments.end();
  if (!takeLockOrActivateOther(environment, waitForPredecessor)) return Outcome{false, 0};
  removeStaleTemporaryFiles();
  if (handOffToInstalledCopy(environment)) return Outcome{false, 0};
  return Outcome{true, 0};
}

}  // namespace ProcessEntry
