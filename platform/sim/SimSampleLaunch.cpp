// Opening one of the simulated system's installed applications: the sample bundles under the
// system root carry no executable, so the world starts them as its own processes, the way the
// system would start the real application.

#include "platform/Bundle.h"
#include "platform/Files.h"
#include "platform/MainQueue.h"
#include "platform/sim/Desktop.h"
#include "platform/sim/Driver.h"
#include "platform/sim/SimActivation.h"
#include "platform/sim/SimWorkspace.h"
#include "platform/sim/SystemRoot.h"

#include <algorithm>

namespace sim {

bool openSampleApplication(const std::string& bundlePath, const platform::OpenConfiguration& configuration,
                           const platform::Workspace::OpenCompletion& completion) {
  const std::string root = systemRoot() + "/";
  if (!bundlePath.starts_with(root)) return false;
  const auto bundle = platform::Bundle::at(bundlePath);
  if (!bundle || !bundle->identifier()) return false;
  const auto executable = bundle->executablePath();
  if (executable && platform::Files::exists(*executable)) return false;
  // The program's own bundle is never a sample: opening it stays the caller's to answer.
  if (bundle->identifier() == platform::Bundle::main().identifier() ||
      bundle->identifier() == platform::kFallbackBundleIdentifier) {
    return false;
  }

  const std::string identifier = *bundle->identifier();
  Desktop& desktop = Desktop::shared();
  const auto& processes = desktop.processes();
  const auto running = std::ranges::find(processes, identifier, &SimProcess::bundleIdentifier);
  pid_t pid = 0;
  if (running != processes.end() && !configuration.createsNewApplicationInstance) {
    pid = running->pid;  // already running: it comes forward instead of starting again
  } else {
    std::string name = bundlePath;
    while (name.ends_with('/')) name.pop_back();
    name = name.substr(name.find_last_of('/') + 1);
    if (name.ends_with(".app")) name.resize(name.size() - 4);
    pid = Driver().launchApp(identifier, name);
    for (SimProcess& process : desktop.processes()) {
      if (process.pid == pid) process.bundlePath = bundlePath;
    }
  }
  if (configuration.activates && !configuration.hides) bringToFront(pid);
  platform::MainQueue::async([pid, completion] {
    if (completion) completion(platform::Workspace::application(pid), std::nullopt);
  });
  return true;
}

}  // namespace sim
