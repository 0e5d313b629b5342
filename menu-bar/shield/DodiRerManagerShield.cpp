// The manager's side of the shield over the system's overflow arrow (shield/ShieldWatch.h): what
// the shield needs of the hide, the cover and the pile bar; each tick of its watch asks the packed
// re-planning about our icons that stand on the bar outside the packed picture.

#include "menu-bar/manager/DodiRerManagerController.h"

#include "menu-bar/away/AwayWait.h"
#include "menu-bar/chevron/ChevronMenu.h"
#include "menu-bar/cover/DodiRerCoverController.h"
#include "menu-bar/manager/HideReveal.h"
#include "menu-bar/packed/PackedCover.h"
#include "menu-bar/packed/PackedReplanning.h"
#include "menu-bar/pile/PileReading.h"
#include "menu-bar/shield/ShieldWatch.h"
#include "menu-bar/sweep/SweepStart.h"
#include "platform/StatusButton.h"
#include "platform/StatusItem.h"
#include "platform/Window.h"

#include <algorithm>

std::unique_ptr<ShieldWatch> DodiRerManagerController::makeShieldWatch() {
  // The shield lives inside the manager, so it may hold the manager plainly.
  return std::make_unique<ShieldWatch>(ShieldWatch::Needs{
      .mac27 = [] { return isMac27(); },
      .tornDown = [this] { return isTornDown; },
      .collapsed = [this] { return collapsed(); },
      .cover = [this] { return cover.get(); },
      .ensureCover = [this]() -> DodiRerCoverController& { return ensureCover(); },
      .chevronScreen =
          [this]() -> std::optional<platform::Screen> {
            platform::StatusButton* chevron = controlItem ? controlItem->button() : nullptr;
            platform::Window* window = chevron ? chevron->window() : nullptr;
            return window ? window->screen() : std::nullopt;
          },
      .barAwayOnOtherScreen = [this] { return awayWait().barAwayOnOtherScreen(); },
      .waitForBarToReturn = [this] { awayWait().waitForBarToReturn(); },
      .tightInFlight = [this] { return sweepStart().tightInFlight(); },
      .emitNotice = [this](const HideNotice& notice) { hideReveal_->emitNotice(notice); },
      .pileBar = *pileBar_,
      .pileMemory = *pileMemory_,
      .chevronInPile =
          [this] {
            const auto inPile = chevronMenu().ownIconsInPile();
            return std::ranges::any_of(inPile, [](const auto& entry) { return entry.first.isControl; });
          },
      .notePileEmptied = [this] { pileReading_->notePileEmptied(); },
      .replanIfOwnIconsBack =
          [this](DodiRerCoverController& watched) {
            packedReplanning_->replanIfOwnIconsBackOnBar(watched.shownRegion() && watched.packed().state());
          },
      .keepManager = [this] { return keepAlive(); },
  });
}

