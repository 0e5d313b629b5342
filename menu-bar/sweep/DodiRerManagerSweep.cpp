// The manager's side of the sweep spacer (sweep/SweepDriver.h, sweep/SweepStart.h): what the
// driver and the start need of the hide, the cover and the pile, and what follows a settled run
// on the cover and the packed picture.

#include "menu-bar/manager/DodiRerManagerController.h"

#include "menu-bar/away/AwayWait.h"
#include "menu-bar/census/DodiRerBarGeometry.h"
#include "menu-bar/chevron/ChevronMenu.h"
#include "menu-bar/copies/CopyWindows.h"
#include "menu-bar/cover/DodiRerCoverController.h"
#include "menu-bar/manager/ItemOpening.h"
#include "menu-bar/packed/PackedRefreshes.h"
#include "menu-bar/pile/PileRoom.h"
#include "menu-bar/shield/OverflowShield.h"
#include "menu-bar/shield/ShieldWatch.h"
#include "menu-bar/sweep/SweepDriver.h"
#include "menu-bar/sweep/SweepStart.h"

namespace {

// In seconds, passed to the cover's copy colour watch after each settled run.
constexpr double kCopyColourWatchSeconds = 4;

}  // namespace

// Dereferences sweepRuns_ and pileReading_ at once, so both must exist before this is called. The
// callbacks look the cover up each time they run, since it can be missing at one call and there at
// the next.
std::unique_ptr<SweepDriver> DodiRerManagerController::makeSweepDriver() {
  // The driver lives inside the manager, so it may hold the manager plainly.
  return std::make_unique<SweepDriver>(SweepDriver::Needs{
      .runs = *sweepRuns_,
      .pileReading = *pileReading_,
      .ownPID = ownPID,
      .mac27 = [] { return isMac27(); },
      .ownIconMinXs =
          [this] {
            std::vector<double> minXs;
            // Without the hook the list is empty, just as when no icon has an edge to report.
            if (!hooks.coverOwnIconEdges) return minXs;
            for (const ownicons::OwnIconEdge& edge : hooks.coverOwnIconEdges()) minXs.push_back(edge.minX);
            return minXs;
          },
      .ownItemsShowing = [this] { return hooks.ownItemsShowing ? hooks.ownItemsShowing() : std::set<std::string>{}; },
      .closeApplePile = [this](const std::string& why) { return itemOpening().closeApplePileIfOpen(why); },
      .shieldChevron =
          [this] {
            // True means the shield was shown just now. A missing cover, a teardown, a revealed
            // bar, no screen or no arrow frame each answer false and leave the watch as it was.
            if (!cover || isTornDown || !collapsed()) return false;
            const auto screen = shieldWatch().screen(*cover);
            if (!screen) return false;
            const auto frame = DodiRerBarGeometry::dodiRerAgentGeometry().overflowFrame;
            if (!frame || !cover->shield().show(frame, *screen, true)) return false;
            // Started only after show succeeded, so a failed try starts no watch.
            shieldWatch().start();
            return true;
          },
      .barMoved =
          [this] {
            if (cover) cover->copyWindows().checkEdges();
          },
      .collapsed = [this] { return collapsed(); },
      .packedLayoutShowing = [this] { return sweepStart().packedLayoutShowing(); },
      .startSweepIfTight = [this] { sweepStart().startSweepIfTight(); },
      .afterSettledRun =
          [this] {
            // The copies are refreshed first; the later edge checks and the colour watch then
            // follow that refreshed state.
            if (cover) {
              cover->copyWindows().refresh();
              cover->copyWindows().scheduleEdgeChecks({1, 3, 6});
              cover->watchCopyColours(kCopyColourWatchSeconds);
            }
            // The flag is cleared before the refresh, so a request raised while it runs stays
            // pending instead of being wiped afterwards.
            if (packedRefreshes().tightBackdropRefreshPending()) {
              packedRefreshes().setTightBackdropRefreshPending(false);
              packedRefreshes().refreshTightBackdrop(__LINE__);
            }
            // Runs last, with or without a cover, once a pending backdrop refresh has been
            // started.
            sweepStart().runQueuedTightRefresh();
          },
  });
}

// Needs sweepRuns_, barCache_, packedRefreshes_ and awayWait_ to exist already. The driver is
// reached only through callbacks, so it may be made later, as long as none of them runs before
// that.
std::unique_ptr<SweepStart> DodiRerManagerController::makeSweepStart() {
  // The start lives inside the manager, so it may hold the manager plainly.
  return std::make_unique<SweepStart>(SweepStart::Needs{
      .mac27 = [] { return isMac27(); },
      .tornDown = [this] { return isTornDown; },
      .collapsed = [this] { return collapsed(); },
      .cover = [this] { return cover.get(); },
      .sweep = [this] { return sweepDriver().spacer(); },
      .runs = *sweepRuns_,
      .cache = *barCache_,
      .refreshes = *packedRefreshes_,
      .awayWait = *awayWait_,
      .roomHeld = [this] { return pileRoom_->held(); },
      .ownIconsInApplePile = [this] { return !chevronMenu().ownIconsInApplePile().empty(); },
      .refreshCache = [this] { refreshCache(); },
      .sweepSettled = [this] { sweepDriver_->sweepSettled(); },
  });
}

// Needs the driver to exist already.
void DodiRerManagerController::ownIconsMoved() { sweepDriver_->ownIconsMoved(); }
