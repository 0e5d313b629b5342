// The packed hide, made with the families it plans and shows with.

#include "menu-bar/manager/DodiRerManagerController.h"

#include "menu-bar/cover/DodiRerCoverController.h"
#include "menu-bar/packed/PackedHide.h"
#include "menu-bar/replay/DrawnIconRoutes.h"
#include "menu-bar/sweep/SweepStart.h"

#include <memory>

std::unique_ptr<PackedHide> DodiRerManagerController::makePackedHide() {
  // The packed hide lives inside the manager, so it may hold the manager plainly.
  return std::make_unique<PackedHide>(PackedHide::Needs{
      .tornDown = [this] { return isTornDown; },
      .collapsed = [this] { return collapsed(); },
      .cover = [this] { return cover.get(); },
      .ensureCover = [this]() -> DodiRerCoverController& { return ensureCover(); },
      .packedLayoutShowing = [this] { return sweepStart().packedLayoutShowing(); },
      .chevron = [this] { return controlItem.get(); },
      .publishDrawnAnchors =
          [this](const DodiRerTightCoverPlan::Layout& layout) { drawnIcons().publishDrawnAnchors(layout); },
      .packingApplied =
          [this] {
            if (hooks.onPackingApplied) hooks.onPackingApplied();
          },
      .hideReveal = *hideReveal_,
      .cache = *barCache_,
      .census = *census_,
      .planning = *packedPlanning_,
      .replanning = *packedReplanning_,
      .refreshes = *packedRefreshes_,
      .refusals = *packedRefusals_,
      .drawnIcons = *drawnIcons_,
      .shieldWatch = *shieldWatch_,
      .awayWait = *awayWait_,
  });
}
