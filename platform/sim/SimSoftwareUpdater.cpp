/*
 * Plays the updater by changing fields in the shell world and recording each action on the
 * desktop. The automatic-check setting lives in that shared world, so all updaters see the same
 * value, while started_ belongs to one object.
 */
#include "platform/SoftwareUpdater.h"

#include "platform/sim/Desktop.h"
#include "platform/sim/ShellWorld.h"

namespace platform {

SoftwareUpdater::SoftwareUpdater(bool startingUpdater) {
  sim::ShellWorld::shared().updaterCreated = true;
  if (startingUpdater) startUpdater();
}

SoftwareUpdater::~SoftwareUpdater() = default;

void SoftwareUpdater::startUpdater() {
  // Repeated starts of one updater are recorded once.
  if (started_) return;
  started_ = true;
  sim::ShellWorld::shared().updaterStarted = true;
  sim::Desktop::shared().record("updater started");
}

bool SoftwareUpdater::automaticallyChecksForUpdates() const { return sim::ShellWorld::shared().automaticUpdateChecks; }

void SoftwareUpdater::setAutomaticallyChecksForUpdates(bool on) {
  sim::ShellWorld::shared().automaticUpdateChecks = on;
  sim::Desktop::shared().record(on ? "updater automatic checks on" : "updater automatic checks off");
}

void SoftwareUpdater::checkForUpdates() {
  ++sim::ShellWorld::shared().updateChecks;
  sim::Desktop::shared().record("updater check now");
}

}  // namespace platform
