// What a refused packed cover leads to: keeping the one shown, the plain cover, a timed retry,
// a notice, or the icons shown.

#include "menu-bar/manager/DodiRerManagerController.h"

#include "app/DodiRerDiag.h"
#include "menu-bar/cover/CoverShowResult.h"
#include "menu-bar/cover/DodiRerCoverController.h"
#include "menu-bar/packed/PackedRefreshes.h"
#include "menu-bar/replay/DrawnIconRoutes.h"
#include "platform/Timer.h"

#include <string>

namespace {

using Manager = DodiRerManagerController;

constexpr platform::TimeInterval kKeptPackedRetryDelay = 5;
constexpr platform::TimeInterval kSolidBarFollowUpDelay = 1.5;
constexpr int kMostTightRetries = 2;  // a count above this is spent
constexpr int kMostSolidBarFollowUps = 0;


std::string printedGap(const std::optional<TightCoverGap>& gap) { return gap ? gap->printed() : "none"; }

// The one 5 s retry of the packed cover; a newer one replaces it.
void scheduleTightRetryTimer(Manager& self) {
  if (self.tightRetryTimer) self.tightRetryTimer->invalidate();
  self.tightRetryTimer = platform::Timer::scheduled(kKeptPackedRetryDelay, false, platform::RunLoopMode::common,
                                                    self.weakly([](Manager& again, platform::Timer&) {
                                                      if (again.isTornDown) return;
                                                      again.replanCoverIfShown(true, false, false, __FILE__, __LINE__);
                                                    }));
}

}  // namespace

void DodiRerManagerController::noteTightRefusal(const TightCoverGap& gap) {
  lastTightGap = gap;
  lastHideAttemptGap = gap;
  // Only a missing grant is something the user can change; the rest is retried quietly.
  if (gap.isMissingGrant()) emitNotice(HideNotice::tightRefused(gap));
}

bool DodiRerManagerController::keptPackedCoverOnStaleFrames() {
  const bool staleFrames = lastTightGap && lastTightGap->framesDisagreed();
  if (!packedLayoutShowing() || !staleFrames || tightFallbackRetries > kMostTightRetries) return false;
  ++tightFallbackRetries;
  DodiRerDiag::line("WHY re-plan kept the packed cover - frames disagree with the photo, retry " +
                    std::to_string(tightFallbackRetries) + " in 5 s");
  scheduleTightRetryTimer(*this);
  return true;
}

void DodiRerManagerController::scheduleKeptPackedRetry() {
  if (tightRetryTimer) tightRetryTimer->invalidate();
  tightRetryTimer.reset();
  if (tightFallbackRetries > kMostTightRetries) {
    DodiRerDiag::line("KEPT the packed cover - retries used up, kept until the next bar event");
    return;
  }
  ++tightFallbackRetries;
  scheduleTightRetryTimer(*this);
}

void DodiRerManagerController::scheduleSolidBarFollowUp() {
  if (solidBarFollowUps > kMostSolidBarFollowUps) return;
  ++solidBarFollowUps;
  // Not kept in tightRetryTimer: a packed retry must not cancel the follow-up, nor the reverse.
  (void)platform::Timer::scheduled(kSolidBarFollowUpDelay, false, platform::RunLoopMode::common,
                                   weakly([](Manager& self, platform::Timer&) {
                                     if (self.isTornDown) return;
                                     DodiRerDiag::line("WHY solid-bar follow-up re-plan");
                                     self.replanCoverIfShown(true, false, false, __FILE__, __LINE__);
                                   }));
}

void DodiRerManagerController::replanFillCover(bool keepPackedOnRefusal) {
  if (!cover || !cover->shownRegion) return;
  if (barAwayOnOtherScreen()) {
    DodiRerDiag::line("FILL waits - our icons are on another screen's bar, kept hidden");
    packedRefreshes().setTightLayoutRefreshPending(true);
    waitForBarToReturn();
    return;
  }
  const std::optional<CoverPlanInputs> inputs = coverPlanInputs();
  if (!inputs) return;
  const bool keep = keepPackedOnRefusal && packedLayoutShowing();
  const CoverShowResult result = cover->replan(*inputs, keep);
  const CoverRefusal* refusal = result.asRefused();
  if (!refusal) return;

  if (refusal->kind == CoverRefusal::Kind::barNotOnScreen && cover->shownRegion) {
    // The cover was suspended, not taken down: the icons stay hidden until the bar is back.
    DodiRerDiag::line("FILL waits - the bar left the screen, kept hidden");
    return;
  }
  if (keep) {
    DodiRerDiag::line("KEPT the packed cover - the plain cover refused (" + refusal->printed() + ") after tight gap " +
                      printedGap(lastTightGap));
    return;
  }
  DodiRerDiag::line("UNHID fill re-plan refused (" + refusal->printed() + ") after tight gap " +
                    printedGap(lastTightGap));
  collapsed = false;
  unhiddenByRefusal = true;
  tightFallbackRetries = 0;
  freshShieldAttempt();
  emitNotice(HideNotice::coverRefused(*refusal));
}

void DodiRerManagerController::dropCoverRevealedDuringCapture(bool shown) {
  if (!shown) return;
  if (cover) cover->hide();
  drawnIcons().forget();
}
