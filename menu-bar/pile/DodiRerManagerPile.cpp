// The manager's side of the system's overflow (the pile): the small bar of cells under the
// shielded arrow and the pile's reading, made with what they need of the hide, the census, the
// room and the cover.

#include "menu-bar/manager/DodiRerManagerController.h"

#include "menu-bar/census/BarCensus.h"
#include "menu-bar/census/BarItemCache.h"
#include "menu-bar/chevron/ChevronMenu.h"
#include "menu-bar/cover/DodiRerCoverController.h"
#include "menu-bar/list/ListMemory.h"
#include "menu-bar/manager/HideSettings.h"
#include "menu-bar/manager/ItemOpening.h"
#include "menu-bar/packed/PackedCover.h"
#include "menu-bar/pile/PileBar.h"
#include "menu-bar/pile/PileMemory.h"
#include "menu-bar/pile/PileReading.h"
#include "menu-bar/pile/PileRoom.h"
#include "menu-bar/shield/OverflowShield.h"
#include "menu-bar/shield/ShieldWatch.h"
#include "menu-bar/sweep/DodiRerSweep.h"
#include "menu-bar/sweep/SweepDriver.h"

#include <algorithm>

// ----------------------------------------------------------------------------- the pile bar

std::unique_ptr<PileBar> DodiRerManagerController::makePileBar() {
  // The pile bar lives inside the manager, so it may hold the manager plainly.
  return std::make_unique<PileBar>(PileBar::Needs{
      .mac27 = [] { return isMac27(); },
      .tornDown = [this] { return isTornDown; },
      .hideArmed = [] { return HideSettings::hideArmed(); },
      .collapsed = [this] { return collapsed(); },
      .shieldFrame = [this] { return cover ? cover->shield().frame() : std::nullopt; },
      .shieldScreen = [this] { return shieldWatch().screen(*cover); },
      .chevronInPile =
          [this] {
            // One entry marked as a control is enough; with none of our icons in the pile the
            // answer is false.
            const auto inPile = chevronMenu().ownIconsInPile();
            return std::ranges::any_of(inPile, [](const auto& entry) { return entry.first.isControl; });
          },
      .ownCells = [this] { return chevronMenu().ownPileCells(); },
      .cache = [this]() -> const std::vector<DodiRerBarItem>& { return barCache().items(); },
      .memory = pileMemory_.get(),
      .firstReadOwed = [this] { return !pileReading().readThisRun() && !pileReading().running(); },
      .readPile =
          [this](std::function<void()> then) {
            // Both flags are false: no press of hide led to this read and no list waits for it.
            // The reading is looked up when the callback runs, not when the bar is made, because
            // the bar has to exist before the reading does.
            pileReading_->readApplePile("the small bar is first wanted", false, false, std::move(then));
          },
      .census =
          [this](std::function<void()> done) {
            // The bar only needs to know that the census is over, so the list of slow hosts is
            // dropped here and the plain callback is wrapped to fit.
            census().refreshCacheOffMain([done = std::move(done)](std::vector<census::SlowHost>) { done(); });
          },
      .openItem =
          [this](const DodiRerBarItem& item) { openItem(item.bundleID, item.detail, item.identifier, std::nullopt, true); },
      .openPile =
          [this] {
            // False means that this call did not open the overflow. Then no closing is armed
            // either, so an overflow that somebody else opened is not closed on our account.
            if (!sweepDriver().openApplePileIfClosed()) return;
            // Armed only after a successful opening, so each opening made here has its closing
            // prepared.
            itemOpening().armPileClose();
            // The learning is asked for after the opening, since it is about what the overflow
            // then holds.
            pileReading_->learnPileSoon();
          },
  });
}

// The cache, the memory and the pile bar are dereferenced right here, so all three must be made
// before this is called. The list, the room, the sweep and the opening are reached through
// callbacks and looked up at each use.
std::unique_ptr<PileReading> DodiRerManagerController::makePileReading() {
  // The reading lives inside the manager, so it may hold the manager plainly.
  return std::make_unique<PileReading>(PileReading::Needs{
      .mac27 = [] { return isMac27(); },
      .tornDown = [this] { return isTornDown; },
      .collapsed = [this] { return collapsed(); },
      .sweep = [this] { return sweepDriver().spacer(); },
      .roomHeld = [this] { return pileRoom().held(); },
      .packedCoverShown = [this] { return cover && cover->shownRegion().has_value() && cover->packed().state().has_value(); },
      .cache = *barCache_,
      .memory = *pileMemory_,
      .pileBar = *pileBar_,
      .list = [this]() -> ListMemory& { return *listMemory_; },
      .takePileOpening = [this] { return itemOpening_->takePileOpening(); },
      .census =
          [this](std::function<void()> done) {
            // Same wrapping as for the pile bar: the reading continues when the census ends,
            // whichever hosts were slow.
            census().refreshCacheOffMain([done = std::move(done)](std::vector<census::SlowHost>) { done(); });
          },
      .makeRoom = [this](bool uncovered) { return pileRoom().make(uncovered); },
      .giveBackRoom = [this](const std::string& why) { pileRoom().give(why); },
      .openPile = [this] { return sweepDriver().openApplePileIfClosed(); },
      .closePileIfOpen = [this](const std::string& why) { return itemOpening().closeApplePileIfOpen(why); },
      .keepManager = [this] { return keepAlive(); },
  });
}
