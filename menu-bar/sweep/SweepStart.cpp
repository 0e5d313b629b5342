#include "menu-bar/sweep/SweepStart.h"

#include "app/DodiRerDiag.h"
#include "menu-bar/away/AwayWait.h"
#include "menu-bar/census/BarItemCache.h"
#include "menu-bar/census/DodiRerBarItem.h"
#include "menu-bar/copies/CopyWindows.h"
#include "menu-bar/cover/DodiRerCoverController.h"
#include "menu-bar/packed/PackedCover.h"
#include "menu-bar/packed/PackedRefreshes.h"
#include "menu-bar/sweep/DodiRerSweep.h"
#include "menu-bar/sweep/SweepRuns.h"
#include "platform/Clock.h"
#include "platform/MainQueue.h"

#include <optional>
#include <utility>

namespace {

constexpr platform::TimeInterval kOwnIconsReseatWait = 90;
constexpr double kBarTopBand = 5;      // an item whose top is below this stands on the main bar
constexpr double kLeftOfOwnSlack = 4;  // an item must start this far left of our icons to count

// A callback that runs `body` on the start while it lives.
template <class Body>
auto weakly(SweepStart& start, Body body) {
  return [weak = platform::WeakRef<SweepStart>(&start), body](auto&&... args) {
    if (auto* self = weak.get()) body(*self, std::forward<decltype(args)>(args)...);
  };
}

}  // namespace

SweepStart::SweepStart(Needs needs) : needs_(std::move(needs)) {}

SweepStart::~SweepStart() = default;

void SweepStart::setTightInFlight(bool inFlight) {
  const bool ended = tightInFlight_ && !inFlight;
  tightInFlight_ = inFlight;
  if (!ended || !needs_.runs.waitingForPlan()) return;
  platform::MainQueue::async(weakly(*this, [](SweepStart& self) {
    if (self.needs_.tornDown()) return;
    self.startWaitingSweepIfReady();
  }));
}

bool SweepStart::packedLayoutShowing() const {
  const DodiRerCoverController* cover = needs_.cover();
  return cover && cover->shownRegion() && cover->packed().state();
}

void SweepStart::startWaitingSweepIfReady() {
  if (needs_.runs.waitingForPlan() && needs_.collapsed() && !tightInFlight() && packedLayoutShowing()) {
    startSweepIfTight();
  }
}

void SweepStart::runQueuedTightRefresh() {
  if (needs_.refreshes.tightLayoutRefreshPending()) {
    needs_.refreshes.setTightLayoutRefreshPending(false);
    needs_.refreshes.refreshTightLayout(false, __LINE__);
  } else {
    needs_.refreshes.refreshPendingTightPixelsIfReady();
  }
  startWaitingSweepIfReady();
}

void SweepStart::startSweepIfTight() {
  if (!needs_.mac27()) return;
  DodiRerSweep* sweep = needs_.sweep();
  if (needs_.tornDown() || !needs_.collapsed() || !sweep || sweep->isSettling() || sweep->isUp()) return;
  SweepRuns& runs = needs_.runs;
  const auto& movingSince = runs.ownIconsMovingSince();
  if (movingSince && platform::Clock::now() - *movingSince < kOwnIconsReseatWait) {
    DodiRerDiag::line("SWEEP waits - our icons are being re-seated");
    return;
  }
  if (needs_.ownIconsInApplePile()) {
    if (runs.waitForOwnIcons()) DodiRerDiag::line("SWEEP waits - our own icons are in Apple's pile");
    return;
  }
  runs.ownIconsOutOfPile();
  if (needs_.roomHeld()) {
    DodiRerDiag::line("SWEEP waits - our icons are shrunk for an item out of Apple's pile");
    return;
  }
  if (!packedLayoutShowing() || tightInFlight()) {
    if (runs.waitForPlan()) DodiRerDiag::line("SWEEP waits for the plan in flight");
    return;
  }
  runs.planReady();
  if (needs_.awayWait.barAwayOnOtherScreen()) {
    needs_.awayWait.waitForBarToReturn();
    return;
  }

  needs_.refreshCache();
  const std::optional<double> ownMinX = sweep->ownMinX ? sweep->ownMinX() : std::nullopt;
  if (ownMinX) {
    bool somethingLeft = false;
    for (const DodiRerBarItem& item : needs_.cache.items()) {
      const bool onMainBar = item.frame.minY() < kBarTopBand && item.frame.width() >= 1;
      if (onMainBar && item.frame.minX() < *ownMinX - kLeftOfOwnSlack) somethingLeft = true;
    }
    const bool arrowShows = sweep->chevronFrame && sweep->chevronFrame().has_value();
    if (!arrowShows && !somethingLeft) {
      runs.waitForPlan();
      if (runs.noteNothingLeft()) {
        DodiRerDiag::line("SWEEP nothing left of our icons and no arrow - no search");
        sweep->clearLastRunRefused();
        needs_.sweepSettled();
      }
      return;
    }
  }

  runs.forgetNothingLeft();
  needs_.refreshes.setTightLayoutRefreshPending(true);
  needs_.refreshCache();
  needs_.cache.keepPreSweep();
  if (DodiRerCoverController* cover = needs_.cover()) cover->copyWindows().scheduleEdgeChecks({1, 3, 6});
  sweep->up();
}
