// The manager's side of the shield over the system's overflow arrow (shield/ShieldWatch.h): what
// the shield needs of the hide, the cover and the pile bar, and the re-plan for our icons that
// stand on the bar outside the packed picture, which the shield's watch asks for each tick.

#include "menu-bar/manager/DodiRerManagerController.h"

#include "app/DodiRerDiag.h"
#include "menu-bar/cover/DodiRerCoverController.h"
#include "menu-bar/manager/HideReveal.h"
#include "menu-bar/manager/PrintedPayload.h"
#include "menu-bar/packed/PackedRefreshes.h"
#include "menu-bar/replay/DrawnIconRoutes.h"
#include "menu-bar/shield/ShieldWatch.h"
#include "platform/StatusButton.h"
#include "platform/StatusItem.h"
#include "platform/Window.h"

#include <algorithm>
#include <set>

std::unique_ptr<ShieldWatch> DodiRerManagerController::makeShieldWatch() {
  // The shield lives inside the manager, so it may hold the manager plainly.
  return std::make_unique<ShieldWatch>(ShieldWatch::Needs{
      .mac27 = [] { return isMac27(); },
      .tornDown = [this] { return isTornDown; },
      .collapsed = [this] { return collapsed; },
      .cover = [this] { return cover.get(); },
      .ensureCover = [this]() -> DodiRerCoverController& { return ensureCover(); },
      .chevronScreen =
          [this]() -> std::optional<platform::Screen> {
            platform::StatusButton* chevron = controlItem ? controlItem->button() : nullptr;
            platform::Window* window = chevron ? chevron->window() : nullptr;
            return window ? window->screen() : std::nullopt;
          },
      .barAwayOnOtherScreen = [this] { return barAwayOnOtherScreen(); },
      .waitForBarToReturn = [this] { waitForBarToReturn(); },
      .tightInFlight = [this] { return tightInFlight(); },
      .emitNotice = [this](const HideNotice& notice) { hideReveal_->emitNotice(notice); },
      .pileBar = *pileBar_,
      .pileMemory = *pileMemory_,
      .chevronInPile =
          [this] {
            const auto inPile = ownIconsInPile();
            return std::ranges::any_of(inPile, [](const auto& entry) { return entry.first.isControl; });
          },
      .notePileEmptied = [this] { notePileEmptied(); },
      .replanIfOwnIconsBack = [this](DodiRerCoverController& watched) { replanIfOwnIconsBackOnBar(watched); },
  });
}

void DodiRerManagerController::freshShieldAttempt() { shieldWatch_->freshAttempt(); }

std::optional<platform::Screen> DodiRerManagerController::shieldScreen(const DodiRerCoverController& cover) const {
  return shieldWatch_->screen(cover);
}

void DodiRerManagerController::replanIfOwnIconsBackOnBar(DodiRerCoverController& watched) {
  if (!collapsed || barAwayOnOtherScreen() || !watched.shownRegion || !watched.tight || drawnIcons_->routes().empty()) {
    ownIconsBackReplanned.clear();
    return;
  }
  const auto buttons = coverOwnIconButtons ? coverOwnIconButtons() : std::vector<OwnIconButton>{};
  const auto pileIDs = ownIconsInApplePile();
  const std::set<std::string> inPile(pileIDs.begin(), pileIDs.end());
  std::set<std::string> back;
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    const std::string id = "o" + std::to_string(i);
    if (drawnIcons_->routes().contains(id) || inPile.contains(id) || !(buttons[i].frame.width() >= 1)) continue;
    back.insert(id);
  }
  if (back == ownIconsBackReplanned) return;
  ownIconsBackReplanned = back;
  if (back.empty()) return;
  DodiRerDiag::line("WHY our icons " + PrintedPayload::joined(std::vector<std::string>(back.begin(), back.end()), ", ") +
                    " are back on the bar, not in the picture - re-plan");
  refreshTightLayout(false, __LINE__);
  packedRefreshes().scheduleSettledReplan();
}
