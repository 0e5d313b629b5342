// The packed cover put up for a hide (packed/PackedHide.h).

#include "menu-bar/packed/PackedHide.h"

#include "app/DodiRerDiag.h"
#include "menu-bar/MenuBarLog.h"
#include "menu-bar/away/AwayWait.h"
#include "menu-bar/census/BarCensus.h"
#include "menu-bar/census/BarItemCache.h"
#include "menu-bar/census/DodiRerBarGeometry.h"
#include "menu-bar/cover/BarLookup.h"
#include "menu-bar/cover/DodiRerCoverController.h"
#include "menu-bar/manager/HideReveal.h"
#include "menu-bar/packed/PackedCover.h"
#include "menu-bar/packed/PackedPlanning.h"
#include "menu-bar/packed/PackedRefreshes.h"
#include "menu-bar/packed/PackedRefusals.h"
#include "menu-bar/packed/PackedReplanning.h"
#include "menu-bar/packed/TightPlanLogic.h"
#include "menu-bar/replay/DrawnIconRoutes.h"
#include "menu-bar/shield/OverflowShield.h"
#include "menu-bar/shield/ShieldWatch.h"
#include "platform/Clock.h"
#include "platform/MainQueue.h"
#include "platform/StatusItem.h"
#include "platform/SystemLog.h"
#include "platform/Window.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace {

using Cover = DodiRerCoverController;
using Answer = Cover::TightLayoutAnswer;
using TightPlanLogic::number;

constexpr platform::TimeInterval kCacheMaxAge = 2;  // older bar items are read again first
constexpr platform::TimeInterval kRetryWait = 0.3;
// Ten waits of 0.3 seconds make about three seconds of waiting, plus the time of the bar walks
// between them.
constexpr int kMostNoPlanRetries = 10;
// The first show and three retries make at most four ordinary shows; an adopting one may follow.
constexpr int kMostTransientRetries = 3;

// Refusals that usually pass once the bar settles: boxes caught overlapping mid-move, or our own
// icons not yet where the plan expects them.
bool transientGap(const TightCoverGap& gap) {
  using Kind = TightCoverGap::Kind;
  // `planGap` is consulted only for a plan refusal, so other kinds never depend on its contents.
  return gap.kind == Kind::overlappingBoxes ||
         (gap.kind == Kind::plan && gap.planGap.kind == DodiRerTightCoverPlan::Gap::Kind::noOwnIcons);
}

std::string frameText(const platform::Rect& rect) {
  return "{{" + number(rect.minX()) + ", " + number(rect.minY()) + "}, {" + number(rect.width()) + ", " +
         number(rect.height()) + "}}";
}

// A callback that runs `body` on the packed hide while it lives.
template <class Body>
auto weakly(PackedHide& hide, Body body) {
  // If the hide is gone when the callback fires, nothing runs, and `done` is not called either.
  // Each step captures the shared run, which keeps it alive across waits.
  return [weak = platform::WeakRef<PackedHide>(&hide), body](auto&&... args) {
    if (auto* self = weak.get()) body(*self, std::forward<decltype(args)>(args)...);
  };
}

}  // namespace

// State of one attempt, shared by its callbacks. A run goes from askForPlan to show, then through
// retryTransient and tryAdopting to finish, which ends in applied or refused. giveUp and
// dropAfterReveal are the early exits. Every ending goes through `answer`.
struct PackedHide::Run {
  std::function<void(bool)> done;
  int revealsAtStart = 0;
  std::optional<packed::TightInputsPlan> plan;  // the one that produced `last`
  std::optional<Answer> last;
  // The cover of the first show; every later step compares the manager's cover with it.
  platform::WeakRef<Cover> remembered;
  // Only compared, never dereferenced. The weak reference tells whether the first cover still
  // lives, and this address tells whether the manager still uses it.
  Cover* rememberedAddress = nullptr;
  int noPlanRetries = 0;
  int transientRetries = 0;

  void answer(bool up) {
    // The callback is moved out and cleared before it is called, so a second answer, even one made
    // from inside the callback, does nothing.
    auto answered = std::move(done);
    done = nullptr;
    if (answered) answered(up);
  }
};

PackedHide::PackedHide(Needs needs) : needs_(std::move(needs)) {}

PackedHide::~PackedHide() = default;

bool PackedHide::revealedMeanwhile(const Run& run) const {
  return needs_.hideReveal.revealCount() != run.revealsAtStart;
}

bool PackedHide::coverStillRemembered(const Run& run) const {
  const Cover* cover = needs_.cover();
  return run.remembered.get() && cover && cover == run.rememberedAddress;
}

// Giving up before anything was shown: no gap is noted and no notice raised.
void PackedHide::giveUp(const RunRef& run) {
  // The chevron, its window and the window's screen may each be absent; the log line then says
  // "none" instead of the lookup failing.
  const platform::StatusItem* chevron = needs_.chevron();
  const platform::Window* window = chevron ? chevron->window() : nullptr;
  const std::optional<platform::Screen> screen = window ? window->screen() : std::nullopt;
  std::string height = "none";
  if (screen) {
    if (const auto barHeight = BarLookup::barHeightPt(*screen)) height = number(*barHeight);
  }
  DodiRerDiag::line(std::string("TIGHT no inputs  screen ") + (screen ? screen->name : "none") + "  notched " +
                    (screen && screen->safeAreaTopInset > 0 ? "true" : "false") + "  barHeight " + height);
  run->answer(false);
}

// The user revealed the icons while this hide waited: that reveal wins. Whatever the show put up
// since comes down again (unless a newer hide holds the cover now), and nothing else changes.
void PackedHide::dropAfterReveal(const RunRef& run) {
  Cover* cover = run->remembered.get();
  // Before the first show has answered, `last` is empty, so a reveal during planning only logs and
  // answers false.
  const bool ourShowWentUp = run->last && run->last->has_value();
  if (cover && ourShowWentUp && !needs_.collapsed() && cover->shownRegion()) {
    cover->hidePrimaryPanelPreservingOverflowShield();
  }
  DodiRerDiag::line("TIGHT dropped - the icons were revealed while the packed cover was being made");
  run->answer(false);
}

// True means the run has already been answered, so the caller must return at once.
bool PackedHide::overtakenBeforeShow(const RunRef& run) {
  if (revealedMeanwhile(*run)) {
    dropAfterReveal(run);
    return true;
  }
  if (needs_.tornDown()) {
    giveUp(run);
    return true;
  }
  return false;
}

void PackedHide::retryWithoutPlan(const RunRef& run) {
  ++run->noPlanRetries;
  DodiRerDiag::line("RETRY collapseTight with no inputs, attempt " + std::to_string(run->noPlanRetries));
  platform::MainQueue::asyncAfter(kRetryWait, weakly(*this, [run](PackedHide& waited) {
    // Checked after the delay and again after the walk, because a reveal or teardown can happen
    // during either.
    if (waited.overtakenBeforeShow(run)) return;
    waited.needs_.census.walkForPlan(weakly(waited, [run](PackedHide& walked) {
      if (walked.overtakenBeforeShow(run)) return;
      walked.askForPlan(run);
    }));
  }));
}

void PackedHide::askForPlan(const RunRef& run) {
  run->plan = needs_.planning.tightInputs();
  if (run->plan) {
    // ensureCover must come first: it may create the cover whose address the next line records.
    run->remembered = &needs_.ensureCover();
    run->rememberedAddress = needs_.cover();
    show(run, false, ShowStep::transient);
    return;
  }
  // A missing plan is worth waiting for only while a packed layout is showing or the last plan was
  // refused mid-move; otherwise the run ends at the first miss.
  const bool mayPass = needs_.packedLayoutShowing() || needs_.planning.lastPlanRefusedMidMove();
  if (!mayPass || run->noPlanRetries >= kMostNoPlanRetries) {
    giveUp(run);
    return;
  }
  retryWithoutPlan(run);
}

void PackedHide::show(const RunRef& run, bool adoptUnlisted, ShowStep next) {
  Cover* cover = run->remembered.get();
  if (!cover) {
    finish(run);
    return;
  }
  cover->showTight(run->plan->inputs, adoptUnlisted, weakly(*this, [run, next](PackedHide& shown, Answer result) {
    // Stored before the reveal check, because dropAfterReveal reads `last` to learn whether this
    // show put a cover up that must come down.
    run->last = std::move(result);
    if (shown.revealedMeanwhile(*run)) {
      shown.dropAfterReveal(run);
      return;
    }
    // An answer to the adopting show goes straight to finish, so adoption is tried once per run.
    if (next == ShowStep::transient) {
      shown.retryTransient(run);
    } else {
      shown.finish(run);
    }
  }));
}

// Whether the run may go on with its remembered cover after a wait.
bool PackedHide::mayGoOn(const Run& run) const { return !needs_.tornDown() && coverStillRemembered(run); }

// Unlike overtakenBeforeShow, this sends a teardown or a replaced cover through finish, which also
// takes the old cover down.
bool PackedHide::endedByWait(const RunRef& run) {
  if (revealedMeanwhile(*run)) {
    dropAfterReveal(run);
    return true;
  }
  if (!mayGoOn(*run)) {
    finish(run);
    return true;
  }
  return false;
}

void PackedHide::retryTransient(const RunRef& run) {
  const bool transient = run->last && !run->last->has_value() && transientGap(run->last->error());
  // Successes and other refusals pass through here too: tryAdopting acts only on unclaimed ink and
  // hands everything else to finish.
  if (!transient || !mayGoOn(*run) || run->transientRetries >= kMostTransientRetries) {
    tryAdopting(run);
    return;
  }
  ++run->transientRetries;
  const platform::StatusItem* chevron = needs_.chevron();
  const platform::Window* window = chevron ? chevron->window() : nullptr;
  const std::optional<platform::Screen> screen = window ? window->screen() : std::nullopt;
  const auto screens = platform::Screens::all();
  DodiRerDiag::line("RETRY collapseTight after a transient refusal, attempt " + std::to_string(run->transientRetries) +
                    "  own window " + (window ? frameText(window->frame()) : "none") + "  on " +
                    (screen ? screen->name : "no screen") + "  main " +
                    (screens.empty() ? "none" : screens.front().name) + "  away " +
                    (needs_.awayWait.barAwayOnOtherScreen() ? "true" : "false"));
  platform::MainQueue::asyncAfter(kRetryWait, weakly(*this, [run](PackedHide& waited) {
    if (waited.endedByWait(run)) return;
    waited.needs_.census.walkForPlan(weakly(waited, [run](PackedHide& walked) {
      if (walked.endedByWait(run)) return;
      auto plan = walked.needs_.planning.tightInputs();
      if (!plan) {
        // `last` still holds the transient refusal, so tryAdopting goes directly to finish and
        // that refusal is the one reported.
        walked.tryAdopting(run);
        return;
      }
      // Replaced together with the new show, so that applied later adopts the routes and band of
      // the plan actually on screen.
      run->plan = std::move(plan);
      walked.show(run, false, ShowStep::transient);
    }));
  }));
}

// Ink nobody claims may be icons the bar list lacks: one more try that draws them too.
void PackedHide::tryAdopting(const RunRef& run) {
  const bool unclaimed = run->last && !run->last->has_value() &&
                         run->last->error().kind == TightCoverGap::Kind::unclaimedInk;
  if (!unclaimed || !mayGoOn(*run)) {
    finish(run);
    return;
  }
  needs_.census.walkForPlan(weakly(*this, [run](PackedHide& walked) {
    if (walked.endedByWait(run)) return;
    auto plan = walked.needs_.planning.tightInputs();
    // Without a new plan the earlier unclaimed-ink refusal stands as the run's result.
    if (!plan) {
      walked.finish(run);
      return;
    }
    run->plan = std::move(plan);
    walked.show(run, true, ShowStep::adopting);
  }));
}

void PackedHide::applied(const RunRef& run, Cover& cover, const DodiRerTightCoverPlan::Layout& layout) {
  needs_.drawnIcons.adopt(run->plan->routes, run->plan->band);
  needs_.replanning.forgetFenceChanges();

  const std::optional<platform::Screen> screen = needs_.shieldWatch.screen(cover);
  const std::optional<platform::Rect> arrow = DodiRerBarGeometry::dodiRerAgentGeometry().overflowFrame;
  // The shield is asked for only when both a screen and an arrow frame are known; lacking either
  // counts as not shielded and leaves the refresh pending.
  const bool shielded = screen && arrow && cover.shield().show(arrow, *screen, true);
  // Without the shield the layout still owes a refresh that can place it.
  if (!shielded) needs_.refreshes.setTightLayoutRefreshPending(true);

  needs_.planning.noteCovered(layout);
  needs_.publishDrawnAnchors(layout);
  if (cover.packed().lastPresentSawWidthChange()) needs_.refreshes.scheduleSettledReplan();
  needs_.packingApplied();
  // Answered last, so the caller hears of success only after routes, anchors and planning have
  // taken in the new layout.
  run->answer(true);
}

void PackedHide::refused(const RunRef& run, const TightCoverGap& gap) {
  if (gap.kind == TightCoverGap::Kind::solidBar) {
    // finish cleared this flag just before, so it stays set only after a solid-bar refusal. This
    // path also keeps the drawn icons and records no tight refusal.
    needs_.replanning.noteRefusalOverSolidBar(true);
    run->answer(false);
    return;
  }
  // A packed picture that is up stays usable while its frames only disagreed with the photograph.
  if (!(gap.framesDisagreed() && needs_.packedLayoutShowing())) {
    needs_.drawnIcons.forget();
  }
  menuBarLog().notice("Tarnfold: tight spacing not applied (" + gap.printed() +
                      ") — falling back to the plain hide");
  needs_.refusals.noteTightRefusal(gap);
  run->answer(false);
}

void PackedHide::finish(const RunRef& run) {
  if (needs_.tornDown() || !coverStillRemembered(*run)) {
    // The manager has moved on or is being torn down, yet the first cover may still be alive, so
    // it is taken down here.
    if (Cover* stale = run->remembered.get()) stale->tearDown();
    run->answer(false);
    return;
  }
  needs_.replanning.noteRefusalOverSolidBar(false);
  // A run without any answer is treated as a bar that was not on screen.
  const Answer result = run->last.value_or(std::unexpected(TightCoverGap::barNotOnScreen()));
  if (result) {
    // The check at the top guarantees that the manager still has a cover, so the dereference
    // holds.
    applied(run, *needs_.cover(), *result);
    return;
  }
  refused(run, result.error());
}

void PackedHide::collapseTight(std::function<void(bool)> done) {
  auto run = std::make_shared<Run>();
  run->done = std::move(done);
  // Taken before any walk or wait, so a reveal at any later point changes the count and drops the
  // run.
  run->revealsAtStart = needs_.hideReveal.revealCount();

  needs_.hideReveal.retries().forgetHideAttemptGap();
  if (needs_.tornDown()) {
    giveUp(run);
    return;
  }
  // Bar items read 1.5 seconds ago are planned from at once; after 2.5 seconds the bar is walked
  // first, and that wait gets the same overtaken check as the others.
  if (platform::Clock::now() - needs_.cache.stamp() <= kCacheMaxAge) {
    askForPlan(run);
    return;
  }
  needs_.census.walkForPlan(weakly(*this, [run](PackedHide& self) {
    if (self.overtakenBeforeShow(run)) return;
    self.askForPlan(run);
  }));
}
