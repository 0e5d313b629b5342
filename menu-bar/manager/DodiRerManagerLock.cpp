// The manager's side of keeping the hide across screen lock and sleep (manager/LockWait.h): what
// the wait needs of the hide and the cover, and the hold the cover work asks about.

#include "menu-bar/manager/DodiRerManagerController.h"

#include "menu-bar/cover/DodiRerCoverController.h"
#include "menu-bar/manager/HideReveal.h"
#include "menu-bar/manager/HideSettings.h"
#include "menu-bar/manager/LaunchRehide.h"
#include "menu-bar/manager/LockWait.h"

std::unique_ptr<LockWait> DodiRerManagerController::makeLockWait() {
  // The wait lives inside the manager, so it may hold the manager plainly.
  return std::make_unique<LockWait>(LockWait::Needs{
      .mac27 = [] { return isMac27(); },
      .tornDown = [this] { return isTornDown; },
      .collapsed = [this] { return collapsed(); },
      .hideArmed = [] { return HideSettings::hideArmed(); },
      .unhiddenByRefusal = [this] { return hideReveal_->unhiddenByRefusal(); },
      .coverShown = [this] { return cover && cover->shownRegion().has_value(); },
      .forgetTightFallbackRetries = [this] { hideReveal_->retries().forgetFallbackRetries(); },
      .replanCoverIfShown = [this](const char* file, int line) { replanCoverIfShown(true, false, false, file, line); },
      .restoreHide = [this] { launchRehide().restore(0, 0); },
  });
}

