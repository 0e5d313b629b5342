// The packed cover's planning, made with what it needs of the hide, the census, the away wait
// and the sweep.

#include "menu-bar/manager/DodiRerManagerController.h"

#include "menu-bar/away/AwayWait.h"
#include "menu-bar/census/BarItemCache.h"
#include "menu-bar/chevron/ChevronMenu.h"
#include "menu-bar/packed/PackedPlanning.h"
#include "menu-bar/replay/DrawnIconRoutes.h"
#include "menu-bar/sweep/DodiRerSweep.h"
#include "menu-bar/sweep/SweepDriver.h"
#include "platform/StatusItem.h"
#include "platform/Window.h"

#include <memory>
#include <vector>

// Each need is a lambda that asks the manager when it is called, so the planning sees the state of
// that moment and not that of its construction. The lambdas for the bar items, drawn routes and
// list memory spell out a reference as their return type; a deduced type would return a copy
// instead.
std::unique_ptr<PackedPlanning> DodiRerManagerController::makePackedPlanning() {
  // The planning lives inside the manager, so it may hold the manager plainly.
  return std::make_unique<PackedPlanning>(PackedPlanning::Needs{
      .barAwayOnOtherScreen = [this] { return awayWait().barAwayOnOtherScreen(); },
      .chevronScreen = [this]() -> std::optional<platform::Screen> {
        // The control item and its button are both tested before the window is asked for; if
        // either is missing, or there is no window, the planning gets no screen.
        const platform::Window* window = controlItem && controlItem->button() ? controlItem->window() : nullptr;
        return window ? window->screen() : std::nullopt;
      },
      .frontmostMenusMaxX = [this] { return sweepDriver().frontmostMenusMaxX(); },
      .ownPID = [this] { return ownPID; },
      .seenAwaySince = [this](std::uint32_t display, platform::Date now) { return awayWait_->seenAwaySince(display, now); },
      .forgetSeenAway = [this] { awayWait_->forgetSeenAway(); },
      .refreshCacheIfStale = [this](platform::TimeInterval maxAge) { refreshCacheIfStale(maxAge); },
      .barItems = [this]() -> const std::vector<DodiRerBarItem>& { return barCache().items(); },
      .ownIconsInApplePile = [this] { return chevronMenu().ownIconsInApplePile(); },
      .ownButtons =
          [this] {
            std::vector<PackedPlanning::OwnButton> buttons;
            // The hook may be unset; the planning then sees no own buttons.
            if (!hooks.coverOwnIconButtons) return buttons;
            for (const ownicons::OwnIconButton& own : hooks.coverOwnIconButtons()) buttons.push_back({own.label, own.button, own.frame});
            return buttons;
          },
      .drawnRoutes = [this]() -> const DrawnIconRoutes::Routes& { return drawnIcons().routes(); },
      .sweepMoving =
          [this] {
            // There may be no spacer, which counts as not moving. One that is still settling
            // counts as moving even when it is not up.
            const DodiRerSweep* spacer = sweepDriver().spacer();
            return spacer && (spacer->isSettling() || spacer->isUp());
          },
      .listMemory = [this]() -> ListMemory& { return *listMemory_; },
  });
}
