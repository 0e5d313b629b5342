// Room for an opened item made by shrinking our own icons and given back (pile/PileRoom.h): what
// the room needs of the hide, and what runs once the bar settled after the give-back.

#include "menu-bar/manager/DodiRerManagerController.h"

#include "menu-bar/cover/DodiRerCoverController.h"
#include "menu-bar/packed/PackedCover.h"
#include "menu-bar/pile/PileRoom.h"
#include "menu-bar/sweep/SweepDriver.h"
#include "menu-bar/sweep/SweepStart.h"

std::unique_ptr<PileRoom> DodiRerManagerController::makePileRoom() {
  // The room lives inside the manager, so it may hold the manager plainly.
  return std::make_unique<PileRoom>(PileRoom::Needs{
      .mac27 = [] { return isMac27(); },
      .tornDown = [this] { return isTornDown; },
      .collapsed = [this] { return collapsed(); },
      .packedCoverShown = [this] { return cover && cover->shownRegion() && cover->packed().state(); },
      .shrinkOwnIcons = [this] { return hooks.shrinkOwnIcons; },
      .settled =
          [this] {
            sweepStart().runQueuedTightRefresh();
            if (!sweepDriver().resweepArmed()) sweepStart().startSweepIfTight();
          },
  });
}

bool DodiRerManagerController::roomHeld() const { return pileRoom_->held(); }
