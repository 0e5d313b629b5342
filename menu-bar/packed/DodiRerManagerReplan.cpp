// The packed cover's re-planning, made with what it needs of the hide, the cover, the sweep and
// the other packed families.

#include "menu-bar/manager/DodiRerManagerController.h"

#include "menu-bar/away/AwayWait.h"
#include "menu-bar/chevron/ChevronMenu.h"
#include "menu-bar/cover/DodiRerCoverController.h"
#include "menu-bar/manager/HideReveal.h"
#include "menu-bar/packed/PackedCover.h"
#include "menu-bar/packed/PackedHide.h"
#include "menu-bar/packed/PackedPlanning.h"
#include "menu-bar/packed/PackedRefreshes.h"
#include "menu-bar/packed/PackedReplanning.h"
#include "menu-bar/replay/DrawnIconRoutes.h"
#include "menu-bar/sweep/DodiRerSweep.h"
#include "menu-bar/sweep/SweepDriver.h"
#include "menu-bar/sweep/SweepStart.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// Most needs are lambdas that look things up when called, but `refreshes`, `refusals` and
// `retries` are taken from their owners right here. packedRefreshes_, packedRefusals_ and
// hideReveal_ must therefore be set before this runs, and a change of that order in the manager
// would dereference an empty pointer. Two lambdas carry preconditions for their callers:
// lowerSweep uses the spacer without a test, so hasSweep has to be true first, and packedCoverMinX
// reads the packed state directly, so a cover with such a state must exist.
std::unique_ptr<PackedReplanning> DodiRerManagerController::makePackedReplanning() {
  // The re-planning lives inside the manager, so it may hold the manager plainly.
  return std::make_unique<PackedReplanning>(PackedReplanning::Needs{
      .mac27 = [] { return isMac27(); },
      .collapsed = [this] { return collapsed(); },
      .setTightInFlight = [this](bool inFlight) { sweepStart().setTightInFlight(inFlight); },
      .collapseTight = [this](std::function<void(bool)> done) { packedHide_->collapseTight(std::move(done)); },
      .packedLayoutShowing = [this] { return sweepStart().packedLayoutShowing(); },
      .packedCoverMinX = [this] { return cover->packed().state()->layout.coverMinX; },
      .barAwayOnOtherScreen = [this] { return awayWait().barAwayOnOtherScreen(); },
      .runQueuedTightRefresh = [this] { sweepStart().runQueuedTightRefresh(); },
      .scheduleTightFallbackRetry = [this] { hideReveal().scheduleTightFallbackRetry(); },
      .lastPlanRefusedMidMove = [this] { return packedPlanning().lastPlanRefusedMidMove(); },
      .hasSweep = [this] { return sweepDriver().spacer() != nullptr; },
      .lowerSweep = [this](const char* why) { sweepDriver().spacer()->down(why); },
      .startSweepIfTight = [this] { sweepStart().startSweepIfTight(); },
      .frontmostMenusMaxX = [this] { return sweepDriver().frontmostMenusMaxX(); },
      .ownPID = [this] { return ownPID; },
      .refreshCache = [this] { refreshCache(); },
      .refreshTightLayout = [this](int line) { packedRefreshes().refreshTightLayout(false, line); },
      .refreshTightBackdrop = [this](int line) { packedRefreshes().refreshTightBackdrop(line); },
      .drawnRoutes = [this]() -> const DrawnIconRoutes::Routes& { return drawnIcons().routes(); },
      .ownButtonFrames =
          [this] {
            std::vector<platform::Rect> frames;
            // Tested before the call because the hook may be unset; the re-planning then gets an
            // empty list, the same as when there are no own icons.
            if (!hooks.coverOwnIconButtons) return frames;
            // Only the frames are passed on, in the order the hook gives them, whereas
            // makePackedPlanning also hands over each label and button. The hook is asked anew on
            // each call, so the frames are as current as its answer.
            for (const ownicons::OwnIconButton& own : hooks.coverOwnIconButtons()) frames.push_back(own.frame);
            return frames;
          },
      .ownIconsInApplePile = [this] { return chevronMenu().ownIconsInApplePile(); },
      .refreshes = *packedRefreshes_,
      .refusals = *packedRefusals_,
      .retries = hideReveal_->retries(),
  });
}
