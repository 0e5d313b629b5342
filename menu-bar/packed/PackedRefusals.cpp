/*
 * Carries out what follows a refused packed cover: the shown one is kept and retried on a timer,
 * the plain cover is planned in its place, or the icons are shown again. The retry count, last gap
 * and retry timer live in the shared HideRetries, so the hide and these methods draw on one
 * budget. The solid-bar follow-up stands apart, with its own count and a timer that is not kept
 * there. Both timers end in replanWithPackedRetry, unless the manager has been torn down by then.
 */
#include "menu-bar/packed/PackedRefusals.h"

#include "app/DodiRerDiag.h"
#include "menu-bar/cover/CoverShowResult.h"
#include "menu-bar/cover/DodiRerCoverController.h"
#include "menu-bar/manager/HideRetries.h"
#include "platform/Timer.h"

#include <string>
#include <utility>

namespace {

constexpr platform::TimeInterval kKeptPackedRetryDelay = 5;
constexpr platform::TimeInterval kSolidBarFollowUpDelay = 1.5;
constexpr int kMostTightRetries = 2;  // a count above this is spent
// Compared with a strict greater-than, so 0 still lets one follow-up through: the count is 0 at
// the first call and 1 at the second, which returns.
constexpr int kMostSolidBarFollowUps = 0;

std::string printedGap(const std::optional<TightCoverGap>& gap) { return gap ? gap->printed() : "none"; }

// A callback that runs `body` on the refusals while they live.
template <class Body>
auto weakly(PackedRefusals& refusals, Body body) {
  // A timer may fire after the refusals are gone; the weak reference then yields null and the call
  // does nothing.
  return [weak = platform::WeakRef<PackedRefusals>(&refusals), body](auto&&... args) {
    if (auto* self = weak.get()) body(*self, std::forward<decltype(args)>(args)...);
  };
}

}  // namespace

// Needs holds HideRetries by reference, so that object must outlive the refusals.
PackedRefusals::PackedRefusals(Needs needs) : needs_(std::move(needs)) {}

PackedRefusals::~PackedRefusals() = default;

void PackedRefusals::scheduleRetryTimer() {
  needs_.retries.dropRetryTimer();
  needs_.retries.keepRetryTimer(platform::Timer::scheduled(kKeptPackedRetryDelay, false, platform::RunLoopMode::common,
                                                           weakly(*this, [](PackedRefusals& self, platform::Timer&) {
                                                             if (self.needs_.tornDown()) return;
                                                             self.needs_.replanWithPackedRetry(__FILE__, __LINE__);
                                                           })));
}

void PackedRefusals::noteTightRefusal(const TightCoverGap& gap) {
  needs_.retries.noteRefusal(gap);
  // Only a missing grant is something the user can change; the rest is retried quietly.
  if (gap.isMissingGrant()) needs_.emitNotice(HideNotice::tightRefused(gap));
}

bool PackedRefusals::keptPackedCoverOnStaleFrames() {
  const std::optional<TightCoverGap>& gap = needs_.retries.lastTightGap();
  const bool staleFrames = gap && gap->framesDisagreed();
  // All three must hold: a packed cover to keep, a last gap that came from disagreeing frames, and
  // retries left. On false nothing has been counted or scheduled, and the caller goes on to the
  // plain cover.
  if (!needs_.packedLayoutShowing() || !staleFrames || needs_.retries.fallbackRetries() > kMostTightRetries) return false;
  needs_.retries.noteRetry();
  DodiRerDiag::line("WHY re-plan kept the packed cover - frames disagree with the photo, retry " +
                    std::to_string(needs_.retries.fallbackRetries()) + " in 5 s");
  scheduleRetryTimer();
  return true;
}

void PackedRefusals::scheduleKeptPackedRetry() {
  // Dropped ahead of the count check, so that no earlier retry is left waiting once the retries
  // are spent.
  needs_.retries.dropRetryTimer();
  if (needs_.retries.fallbackRetries() > kMostTightRetries) {
    DodiRerDiag::line("KEPT the packed cover - retries used up, kept until the next bar event");
    return;
  }
  needs_.retries.noteRetry();
  scheduleRetryTimer();
}

void PackedRefusals::scheduleSolidBarFollowUp() {
  if (solidBarFollowUps_ > kMostSolidBarFollowUps) return;
  // Counted when scheduled, not when fired, so a second refusal within the 1.5 s wait adds no
  // second timer.
  ++solidBarFollowUps_;
  // Not kept in the retry timer: a packed retry must not cancel the follow-up, nor the reverse.
  (void)platform::Timer::scheduled(kSolidBarFollowUpDelay, false, platform::RunLoopMode::common,
                                   weakly(*this, [](PackedRefusals& self, platform::Timer&) {
                                     if (self.needs_.tornDown()) return;
                                     DodiRerDiag::line("WHY solid-bar follow-up re-plan");
                                     self.needs_.replanWithPackedRetry(__FILE__, __LINE__);
                                   }));
}

void PackedRefusals::replanFillCover(bool keepPackedOnRefusal) {
  DodiRerCoverController* cover = needs_.cover();
  if (!cover || !cover->shownRegion()) return;
  if (needs_.barAwayOnOtherScreen()) {
    DodiRerDiag::line("FILL waits - our icons are on another screen's bar, kept hidden");
    // The refresh is owed before the wait starts, so the return of the bar finds it queued.
    needs_.owePackedLayoutRefresh();
    needs_.waitForBarToReturn();
    return;
  }
  const std::optional<CoverPlanInputs> inputs = needs_.coverPlanInputs();
  if (!inputs) return;
  // Read before the re-plan, which may change what is showing; the branches below need the state
  // from before it.
  const bool keep = keepPackedOnRefusal && needs_.packedLayoutShowing();
  const CoverShowResult result = cover->replan(*inputs, keep);
  const CoverRefusal* refusal = result.asRefused();
  if (!refusal) return;

  if (refusal->kind == CoverRefusal::Kind::barNotOnScreen && cover->shownRegion()) {
    // The cover was suspended, not taken down: the icons stay hidden until the bar is back.
    DodiRerDiag::line("FILL waits - the bar left the screen, kept hidden");
    return;
  }
  // With a packed cover to keep, a refused plain one costs only this attempt: the icons stay
  // hidden and no notice goes out.
  if (keep) {
    DodiRerDiag::line("KEPT the packed cover - the plain cover refused (" + refusal->printed() + ") after tight gap " +
                      printedGap(needs_.retries.lastTightGap()));
    return;
  }
  DodiRerDiag::line("UNHID fill re-plan refused (" + refusal->printed() + ") after tight gap " +
                    printedGap(needs_.retries.lastTightGap()));
  needs_.unhide();
  needs_.emitNotice(HideNotice::coverRefused(*refusal));
}

void PackedRefusals::dropCoverRevealedDuringCapture(bool shown) {
  // When the re-plan showed nothing there is nothing to take down, and the drawn routes are left
  // alone.
  if (!shown) return;
  if (DodiRerCoverController* cover = needs_.cover()) cover->hide();
  needs_.forgetDrawnRoutes();
}
