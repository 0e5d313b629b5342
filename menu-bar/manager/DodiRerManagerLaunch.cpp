// The manager's side of bringing back an armed hide that is off (manager/LaunchRehide.h): what the
// restore needs of the hide, the pile's reading and the lock and away waits.

#include "menu-bar/manager/DodiRerManagerController.h"

#include "menu-bar/manager/HideReveal.h"
#include "menu-bar/manager/HideSettings.h"
#include "menu-bar/manager/LaunchRehide.h"
#include "menu-bar/own-icons/OwnIconArrangement.h"
#include "menu-bar/sweep/SweepStart.h"

#include <utility>

std::unique_ptr<LaunchRehide> DodiRerManagerController::makeLaunchRehide() {
  // The restore lives inside the manager, so it may hold the manager plainly.
  return std::make_unique<LaunchRehide>(LaunchRehide::Needs{
      .mac27 = [] { return isMac27(); },
      .tornDown = [this] { return isTornDown; },
      .collapsed = [this] { return collapsed(); },
      .hideArmed = [] { return HideSettings::hideArmed(); },
      .ownIconsUnplaced = [this] { return ownIconArrangement().ownIconsUnplaced(); },
      .hide = [this](bool revalidating, std::function<void(bool)> completion) {
        collapse(revalidating, false, std::move(completion));
      },
      .tightInFlight = [this] { return sweepStart().tightInFlight(); },
      .revealDropPending = [this] { return hideReveal_->revealDropPending(); },
      .noticesEmitted = [this] { return hideReveal_->noticesEmitted(); },
      .emitNotice = [this](const HideNotice& notice) { hideReveal_->emitNotice(notice); },
      .noteUnhiddenByRefusal = [this] { hideReveal_->setUnhiddenByRefusal(true); },
      .reapplyHideUnhiddenByRefusal = [this](const std::string& reason) { reapplyHideUnhiddenByRefusal(reason); },
      .lockWait = *lockWait_,
      .awayWait = *awayWait_,
      .pileReading = *pileReading_,
  });
}
