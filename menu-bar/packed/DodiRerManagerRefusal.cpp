// The refusals of the packed cover, made with what they need of the hide, the cover and the
// drawn icons.

#include "menu-bar/manager/DodiRerManagerController.h"

#include "menu-bar/away/AwayWait.h"
#include "menu-bar/cover/DodiRerCoverController.h"
#include "menu-bar/manager/HideReveal.h"
#include "menu-bar/packed/PackedRefreshes.h"
#include "menu-bar/packed/PackedRefusals.h"
#include "menu-bar/replay/DrawnIconRoutes.h"
#include "menu-bar/shield/ShieldWatch.h"
#include "menu-bar/sweep/SweepStart.h"

#include <memory>

std::unique_ptr<PackedRefusals> DodiRerManagerController::makePackedRefusals() {
  // The refusals live inside the manager, so they may hold the manager plainly.
  return std::make_unique<PackedRefusals>(PackedRefusals::Needs{
      .tornDown = [this] { return isTornDown; },
      .cover = [this] { return cover.get(); },
      .packedLayoutShowing = [this] { return sweepStart().packedLayoutShowing(); },
      .barAwayOnOtherScreen = [this] { return awayWait().barAwayOnOtherScreen(); },
      .waitForBarToReturn = [this] { awayWait().waitForBarToReturn(); },
      .owePackedLayoutRefresh = [this] { packedRefreshes().setTightLayoutRefreshPending(true); },
      .coverPlanInputs = [this] { return hideReveal_->coverPlanInputs(); },
      .emitNotice = [this](const HideNotice& notice) { hideReveal_->emitNotice(notice); },
      .unhide =
          [this] {
            hideReveal_->unhideAfterRefusal();
            hideReveal_->retries().forgetFallbackRetries();
            shieldWatch().freshAttempt();
          },
      .forgetDrawnRoutes = [this] { drawnIcons().forget(); },
      .replanWithPackedRetry = [this](const char* file,
                                      int line) { replanCoverIfShown(true, false, false, file, line); },
      .retries = hideReveal_->retries(),
  });
}
