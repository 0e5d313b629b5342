#include "platform/Alert.h"
#include "platform/SharedApplication.h"
#include "platform/SystemServices.h"

#include "platform/MainQueue.h"
#include "platform/ProcessInfo.h"
#include "platform/sim/Desktop.h"
#include "platform/sim/ModalUser.h"
#include "platform/sim/SimAlertWindow.h"
#include "platform/sim/SimActivation.h"

#include <algorithm>
#include <map>
#include <sys/statvfs.h>

namespace platform {
namespace {

// Simulated mounts (mount point -> read-only); other paths ask the real file system.
std::map<std::string, bool>& simulatedVolumes() {
  static std::map<std::string, bool> volumes;
  return volumes;
}

ActivationPolicy gPolicy = ActivationPolicy::regular;
std::function<void()> gTerminationHandler;

}  // namespace

void SharedApplication::setActivationPolicy(ActivationPolicy policy) {
  gPolicy = policy;
  sim::Desktop::shared().record(policy == ActivationPolicy::accessory ? "activation policy accessory"
                                : policy == ActivationPolicy::regular ? "activation policy regular"
                                                                      : "activation policy prohibited");
}

ActivationPolicy SharedApplication::activationPolicy() { return gPolicy; }

void SharedApplication::activateIgnoringOtherApps() {
  sim::Desktop::shared().record("activate self");
  sim::bringToFront(ProcessInfo::processIdentifier());
}

// No application in the simulated world yields activation to this one, so the ask is
// honoured only when nobody else is in front.
void SharedApplication::activate() {
  sim::Desktop& desktop = sim::Desktop::shared();
  if (isActive()) return;
  const auto front = desktop.frontmostPid();
  const bool otherInFront = front && std::ranges::any_of(desktop.processes(), [&](const auto& p) { return p.pid == *front; });
  if (otherInFront) {
    desktop.record("activate self declined");
    return;
  }
  desktop.record("activate self");
  sim::bringToFront(ProcessInfo::processIdentifier());
}

void SharedApplication::terminate() {
  sim::Desktop::shared().record("terminate");
  if (modalWindow()) {
    // The whole process would end here; a modal loop that runs is stopped first, and the
    // handler then stops the main loop on the next turn, outside it.
    stopModal(kModalAbortResponse);
    MainQueue::async([] {
      if (gTerminationHandler) gTerminationHandler();
    });
    return;
  }
  if (gTerminationHandler) gTerminationHandler();
}

void SharedApplication::setTerminationHandler(std::function<void()> handler) { gTerminationHandler = std::move(handler); }

int Alert::runModal() const {
  sim::Desktop& desktop = sim::Desktop::shared();
  desktop.record("alert " + messageText);
  desktop.shownAlerts().push_back(*this);
  sim::AlertWindow window(*this);
  sim::ModalUser::alertShown(window);
  const std::optional<int> response = window.runModal();
  return response ? window.clampedButton(*response) : window.abortAnswer();
}

void Alert::beginSheetModal(Window& window, std::function<void(int)> completion) const {
  sim::Desktop& desktop = sim::Desktop::shared();
  desktop.record("sheet " + messageText);
  desktop.shownAlerts().push_back(*this);
  auto sheet = std::make_unique<sim::AlertWindow>(*this);
  sim::AlertWindow& shown = *sheet;
  sim::ModalWindow::beginSheet(std::move(sheet), window, [completion = std::move(completion)](int response) {
    if (completion) completion(response);
  });
  sim::ModalUser::alertShown(shown);
}

std::optional<std::string> Translocation::originalPath(const std::string& translocatedPath) {
  const auto& originals = sim::Desktop::shared().translocationOriginals();
  const auto found = originals.find(translocatedPath);
  if (found == originals.end()) return std::nullopt;
  return found->second;
}

RecentApplications::OptOutResult RecentApplications::setDoNotAddToRecents() {
  auto result = sim::Desktop::shared().recentsOptOut();
  if (result.available && result.status == 0) sim::Desktop::shared().record("recents opt-out");
  return result;
}

std::optional<bool> Volumes::isReadOnly(const std::string& path) {
  for (const auto& [mountPoint, readOnly] : simulatedVolumes()) {
    if (path == mountPoint || path.starts_with(mountPoint + "/")) return readOnly;
  }
  struct statvfs info {};
  if (::statvfs(path.c_str(), &info) != 0) return std::nullopt;
  return (info.f_flag & ST_RDONLY) != 0;
}

void Volumes::mountForTesting(const std::string& mountPoint, bool readOnly) { simulatedVolumes()[mountPoint] = readOnly; }

void Volumes::resetForTesting() { simulatedVolumes().clear(); }

}  // namespace platform
