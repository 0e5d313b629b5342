// The manager's side of what the application's arrangement of our own icons asks
// (own-icons/OwnIconArrangement.h): what the queries need of the census, the hide and the sweep,
// and whether the user ever hid anything.

#include "menu-bar/manager/DodiRerManagerController.h"

#include "menu-bar/away/AwayWait.h"
#include "menu-bar/census/BarItemCache.h"
#include "menu-bar/list/ListMemory.h"
#include "menu-bar/manager/HideReveal.h"
#include "menu-bar/own-icons/OwnIconArrangement.h"
#include "menu-bar/sweep/SweepRuns.h"
#include "platform/Defaults.h"
#include "platform/StatusButton.h"
#include "platform/StatusItem.h"
#include "platform/Window.h"

#include <utility>

std::unique_ptr<OwnIconArrangement> DodiRerManagerController::makeOwnIconArrangement() {
  // The queries live inside the manager, so they may hold the manager plainly.
  return std::make_unique<OwnIconArrangement>(OwnIconArrangement::Needs{
      .mac27 = [] { return isMac27(); },
      .chevronScreen = [this]() -> std::optional<platform::Screen> {
        const platform::StatusButton* chevron = controlItem ? controlItem->button() : nullptr;
        const platform::Window* window = chevron ? chevron->window() : nullptr;
        return window ? window->screen() : std::nullopt;
      },
      .barAwayOnOtherScreen = [this] { return awayWait().barAwayOnOtherScreen(); },
      .barItems = [this]() -> const std::vector<DodiRerBarItem>& { return barCache().items(); },
      .refreshCache = [this] { refreshCache(); },
      .foreignOnMain = [this] { return foreignOnMain(); },
      .userRevealedAt = [this] { return hideReveal_->userRevealedAt(); },
      .listMembersKey = [this] { return listMemory_->membersKey(); },
      .noteRehomeRun =
          [this](platform::Date now, std::shared_ptr<platform::WorkItem> cap) {
            sweepRuns().rehomeRunStarts(now, std::move(cap));
          },
      .ownIconsWillMove = [this] { ownIconsWillMove(); },
      .ownIconsMoved = [this] { ownIconsMoved(); },
      .ownIconButtons = [this] { return hooks.coverOwnIconButtons ? hooks.coverOwnIconButtons() : std::vector<ownicons::OwnIconButton>{}; },
  });
}

