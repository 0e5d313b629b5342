// The manager's side of the packed cover's drawn icons (replay/DrawnIconRoutes.h): what the
// routes need of the hide and the cover, and the other way to open an item whose drawn icon
// cannot be replayed onto.

#include "menu-bar/manager/DodiRerManagerController.h"

#include "menu-bar/hover/HiddenBarHover.h"
#include "menu-bar/manager/ItemOpening.h"
#include "menu-bar/replay/DrawnIconRoutes.h"
#include "menu-bar/sweep/DodiRerSweep.h"
#include "menu-bar/sweep/SweepDriver.h"
#include "menu-bar/sweep/SweepRuns.h"
#include "menu-bar/sweep/SweepStart.h"
#include "platform/MainQueue.h"

namespace {

using Manager = DodiRerManagerController;

// The fallback presses an item this long after the sweep came down.
constexpr platform::TimeInterval kPressAfterSweepDown = 0.4;

// Opens the item of a drawn icon the replay could not reach: the sweep lowered first when it
// stands, the bar revealed below 27.
void openInstead(Manager& self, const DrawnIconRoutes::PendingReplay& pending) {
  self.itemOpening().forgetPileOpening();
  self.itemOpening().noteOpenedUnderChevron(pending.bundleID);
  DodiRerSweep* spacer = self.sweepDriver().spacer();
  if (Manager::isMac27() && spacer && (spacer->isSettling() || spacer->isUp())) {
    spacer->down("opening a hidden item");
    self.sweepDriver().armResweep();
    platform::MainQueue::asyncAfter(kPressAfterSweepDown, self.weakly([pending](Manager& later) {
                                      later.itemOpening().pressWhenOnScreen(pending.bundleID, pending.detail,
                                                                            pending.identifier, pending.minX, 0);
                                    }));
    return;
  }
  if (!Manager::isMac27()) self.reveal(__LINE__);
  self.itemOpening().pressWhenOnScreen(pending.bundleID, pending.detail, pending.identifier, pending.minX, 0);
}

}  // namespace

std::unique_ptr<DrawnIconRoutes> DodiRerManagerController::makeDrawnIconRoutes() {
  // The routes live inside the manager, so they may hold the manager plainly.
  return std::make_unique<DrawnIconRoutes>(DrawnIconRoutes::Needs{
      .mac27 = [] { return isMac27(); },
      .ownPID = [this] { return ownPID; },
      .cover = [this] { return cover.get(); },
      .revealInstead =
          [this] {
            reveal(__LINE__);
            hover().armManualAutoHide();
          },
      .openInstead = [this](const DrawnIconRoutes::PendingReplay& pending) { openInstead(*this, pending); },
      .tornDown = [this] { return isTornDown; },
      .sweepWaitsForOwnIcons = [this] { return sweepRuns().waitsForOwnIcons(); },
      .startSweepIfTight = [this] { sweepStart().startSweepIfTight(); },
      .ownIconButtons = [this] { return hooks.coverOwnIconButtons ? hooks.coverOwnIconButtons() : std::vector<ownicons::OwnIconButton>{}; },
      .keepManager = [this] { return keepAlive(); },
  });
}
