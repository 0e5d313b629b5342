// The manager's side of opening hidden items: the opening made with what it needs, and the
// calls the rest of the program makes, handed on.

#include "menu-bar/manager/DodiRerManagerController.h"

#include "menu-bar/census/BarItemCache.h"
#include "menu-bar/cover/DodiRerCoverController.h"
#include "menu-bar/manager/HideReveal.h"
#include "menu-bar/manager/ItemOpening.h"
#include "menu-bar/pile/PileBar.h"
#include "menu-bar/pile/PileMemory.h"
#include "menu-bar/pile/PileReading.h"
#include "menu-bar/pile/PileRoom.h"
#include "menu-bar/sweep/DodiRerSweep.h"
#include "menu-bar/sweep/SweepDriver.h"
#include "platform/StatusItem.h"

// The cache, pile memory, pile bar and room are dereferenced while the table is built, and
// hideReveal_ is asked for its deferred rehide at once, so all five must be made before this runs.
// The lambdas look up their parts only when called, so the cover and the chevron may still be
// absent; coverShown then answers false and chevron gives null.
std::unique_ptr<ItemOpening> DodiRerManagerController::makeItemOpening() {
  // The opening lives inside the manager, so it may hold the manager plainly.
  return std::make_unique<ItemOpening>(ItemOpening::Needs{
      .mac27 = [] { return isMac27(); },
      .ownPID = ownPID,
      .cache = *barCache_,
      .pileMemory = *pileMemory_,
      .pileBar = *pileBar_,
      .room = *pileRoom_,
      .collapsed = [this] { return collapsed(); },
      .sweep = [this] { return sweepDriver().spacer(); },
      .armResweep = [this] { sweepDriver().armResweep(); },
      .resweepArmed = [this] { return sweepDriver().resweepArmed(); },
      .reveal = [this] { reveal(__LINE__); },
      .hide = hideReveal_->deferredRehide(false),
      .makeRoom = [this](bool uncovered) { return pileRoom().make(uncovered); },
      .giveBackRoom = [this](const std::string& why) { pileRoom().give(why); },
      .openPile = [this] { return sweepDriver().openApplePileIfClosed(); },
      .learnPileSoon = [this] { pileReading_->learnPileSoon(); },
      .pileOpenFoundNothing = [this] { pileReading_->pileOpenFoundNothing(); },
      .coverShown = [this] { return cover && cover->shownRegion(); },
      .chevron = [this] { return controlItem.get(); },
  });
}

// Nothing is checked or altered on the way: whether the item can be found, and whether icons must
// be revealed or room made first, is settled in ItemOpening. The optional values may be empty and
// are passed on as such.
void DodiRerManagerController::openItem(const std::string& bundleID, const std::optional<std::string>& detail,
                                        const std::optional<std::string>& identifier,
                                        std::optional<double> recordedMinX, bool fromPileBar) {
  itemOpening_->openItem(bundleID, detail, identifier, recordedMinX, fromPileBar);
}

// Asks itemOpening_ on each call and keeps no result here, so itemOpening_ must already exist.
std::vector<DodiRerManagerController::ForeignOnMain> DodiRerManagerController::foreignOnMain() const {
  return itemOpening_->foreignOnMain();
}
