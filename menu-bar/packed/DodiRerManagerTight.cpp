// The packed cover: the remaining icons drawn close together over a photograph of the bar.
// `collapseTight` plans it from the bar items, has the cover photograph and show it, retries the
// refusals that are known to pass, and either takes it into use or says why not so the caller
// falls back to the plain cover.

#include "menu-bar/manager/DodiRerManagerController.h"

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

using Manager = DodiRerManagerController;
using Cover = DodiRerCoverController;
using Answer = Cover::TightLayoutAnswer;
using TightPlanLogic::number;

constexpr platform::TimeInterval kCacheMaxAge = 2;  // older bar items are read again first
constexpr platform::TimeInterval kRetryWait = 0.3;
constexpr int kMostNoPlanRetries = 10;
constexpr int kMostTransientRetries = 3;

// What one packed hide keeps between its waits.
struct Run {
  std::function<void(bool)> done;
  int revealsAtStart = 0;
  std::optional<Manager::TightInputsPlan> plan;  // the one that produced `last`
  std::optional<Answer> last;
  // The cover of the first show; every later step compares the manager's cover with it.
  platform::WeakRef<Cover> remembered;
  Cover* rememberedAddress = nullptr;
  int noPlanRetries = 0;
  int transientRetries = 0;
};
using RunRef = std::shared_ptr<Run>;

// Which step a show's answer returns to.
enum class ShowStep { transient, adopting };

void answer(const RunRef& run, bool up) {
  auto done = std::move(run->done);
  run->done = nullptr;
  if (done) done(up);
}

bool revealedMeanwhile(const Manager& self, const Run& run) {
  return self.hideReveal().revealCount() != run.revealsAtStart;
}

bool coverStillRemembered(const Manager& self, const Run& run) {
  return run.remembered.get() && self.cover && self.cover.get() == run.rememberedAddress;
}

// Refusals that usually pass once the bar settles: boxes caught overlapping mid-move, or our own
// icons not yet where the plan expects them.
bool transientGap(const TightCoverGap& gap) {
  using Kind = TightCoverGap::Kind;
  return gap.kind == Kind::overlappingBoxes ||
         (gap.kind == Kind::plan && gap.planGap.kind == DodiRerTightCoverPlan::Gap::Kind::noOwnIcons);
}



std::string frameText(const platform::Rect& rect) {
  return "{{" + number(rect.minX()) + ", " + number(rect.minY()) + "}, {" + number(rect.width()) + ", " +
         number(rect.height()) + "}}";
}

const platform::Window* chevronWindow(const Manager& self) {
  return self.controlItem ? self.controlItem->window() : nullptr;
}

// Giving up before anything was shown: no gap is noted and no notice raised.
void giveUp(Manager& self, const RunRef& run) {
  const platform::Window* window = chevronWindow(self);
  const std::optional<platform::Screen> screen = window ? window->screen() : std::nullopt;
  std::string height = "none";
  if (screen) {
    if (const auto barHeight = BarLookup::barHeightPt(*screen)) height = number(*barHeight);
  }
  DodiRerDiag::line(std::string("TIGHT no inputs  screen ") + (screen ? screen->name : "none") + "  notched " +
                    (screen && screen->safeAreaTopInset > 0 ? "true" : "false") + "  barHeight " + height);
  answer(run, false);
}

// The user revealed the icons while this hide waited: that reveal wins. Whatever the show put up
// since comes down again (unless a newer hide holds the cover now), and nothing else changes.
void dropAfterReveal(Manager& self, const RunRef& run) {
  Cover* cover = run->remembered.get();
  const bool ourShowWentUp = run->last && run->last->has_value();
  if (cover && ourShowWentUp && !self.collapsed && cover->shownRegion()) {
    cover->hidePrimaryPanelPreservingOverflowShield();
  }
  DodiRerDiag::line("TIGHT dropped - the icons were revealed while the packed cover was being made");
  answer(run, false);
}

// Whether a wait was overtaken: the manager is torn down or the icons were revealed. Answers
// for the run when it was.
bool overtakenBeforeShow(Manager& self, const RunRef& run) {
  if (revealedMeanwhile(self, *run)) {
    dropAfterReveal(self, run);
    return true;
  }
  if (self.isTornDown) {
    giveUp(self, run);
    return true;
  }
  return false;
}

void askForPlan(Manager& self, const RunRef& run);
void show(Manager& self, const RunRef& run, bool adoptUnlisted, ShowStep next);
void retryTransient(Manager& self, const RunRef& run);
void tryAdopting(Manager& self, const RunRef& run);
void finish(Manager& self, const RunRef& run);

void retryWithoutPlan(Manager& self, const RunRef& run) {
  ++run->noPlanRetries;
  DodiRerDiag::line("RETRY collapseTight with no inputs, attempt " + std::to_string(run->noPlanRetries));
  platform::MainQueue::asyncAfter(kRetryWait, self.weakly([run](Manager& waited) {
    if (overtakenBeforeShow(waited, run)) return;
    waited.census().walkForPlan(waited.weakly([run](Manager& walked) {
      if (overtakenBeforeShow(walked, run)) return;
      askForPlan(walked, run);
    }));
  }));
}

void askForPlan(Manager& self, const RunRef& run) {
  run->plan = self.packedPlanning().tightInputs();
  if (run->plan) {
    run->remembered = &self.ensureCover();
    run->rememberedAddress = self.cover.get();
    show(self, run, false, ShowStep::transient);
    return;
  }
  const bool mayPass = self.packedLayoutShowing() || self.packedPlanning().lastPlanRefusedMidMove();
  if (!mayPass || run->noPlanRetries >= kMostNoPlanRetries) {
    giveUp(self, run);
    return;
  }
  retryWithoutPlan(self, run);
}

void show(Manager& self, const RunRef& run, bool adoptUnlisted, ShowStep next) {
  Cover* cover = run->remembered.get();
  if (!cover) {
    finish(self, run);
    return;
  }
  cover->showTight(run->plan->inputs, adoptUnlisted, self.weakly([run, next](Manager& shown, Answer result) {
    run->last = std::move(result);
    if (revealedMeanwhile(shown, *run)) {
      dropAfterReveal(shown, run);
      return;
    }
    if (next == ShowStep::transient) {
      retryTransient(shown, run);
    } else {
      finish(shown, run);
    }
  }));
}

// Whether the run may go on with its remembered cover after a wait.
bool mayGoOn(const Manager& self, const Run& run) { return !self.isTornDown && coverStillRemembered(self, run); }

// After every wait: a reveal drops the run, and a run that may not go on ends. True when it is over.
bool endedByWait(Manager& self, const RunRef& run) {
  if (revealedMeanwhile(self, *run)) {
    dropAfterReveal(self, run);
    return true;
  }
  if (!mayGoOn(self, *run)) {
    finish(self, run);
    return true;
  }
  return false;
}

void retryTransient(Manager& self, const RunRef& run) {
  const bool transient = run->last && !run->last->has_value() && transientGap(run->last->error());
  if (!transient || !mayGoOn(self, *run) || run->transientRetries >= kMostTransientRetries) {
    tryAdopting(self, run);
    return;
  }
  ++run->transientRetries;
  const platform::Window* window = chevronWindow(self);
  const std::optional<platform::Screen> screen = window ? window->screen() : std::nullopt;
  const auto screens = platform::Screens::all();
  DodiRerDiag::line("RETRY collapseTight after a transient refusal, attempt " + std::to_string(run->transientRetries) +
                    "  own window " + (window ? frameText(window->frame()) : "none") + "  on " +
                    (screen ? screen->name : "no screen") + "  main " +
                    (screens.empty() ? "none" : screens.front().name) + "  away " +
                    (self.awayWait().barAwayOnOtherScreen() ? "true" : "false"));
  platform::MainQueue::asyncAfter(kRetryWait, self.weakly([run](Manager& waited) {
    if (endedByWait(waited, run)) return;
    waited.census().walkForPlan(waited.weakly([run](Manager& walked) {
      if (endedByWait(walked, run)) return;
      auto plan = walked.packedPlanning().tightInputs();
      if (!plan) {
        tryAdopting(walked, run);
        return;
      }
      run->plan = std::move(plan);
      show(walked, run, false, ShowStep::transient);
    }));
  }));
}

// Ink nobody claims may be icons the bar list lacks: one more try that draws them too.
void tryAdopting(Manager& self, const RunRef& run) {
  const bool unclaimed = run->last && !run->last->has_value() &&
                         run->last->error().kind == TightCoverGap::Kind::unclaimedInk;
  if (!unclaimed || !mayGoOn(self, *run)) {
    finish(self, run);
    return;
  }
  self.census().walkForPlan(self.weakly([run](Manager& walked) {
    if (endedByWait(walked, run)) return;
    auto plan = walked.packedPlanning().tightInputs();
    if (!plan) {
      finish(walked, run);
      return;
    }
    run->plan = std::move(plan);
    show(walked, run, true, ShowStep::adopting);
  }));
}

void applied(Manager& self, const RunRef& run, Cover& cover, const DodiRerTightCoverPlan::Layout& layout) {
  self.drawnIcons().adopt(run->plan->routes, run->plan->band);
  self.packedReplanning().forgetFenceChanges();

  const std::optional<platform::Screen> screen = self.shieldWatch().screen(cover);
  const std::optional<platform::Rect> arrow = DodiRerBarGeometry::dodiRerAgentGeometry().overflowFrame;
  const bool shielded = screen && arrow && cover.shield().show(arrow, *screen, true);
  // Without the shield the layout still owes a refresh that can place it.
  if (!shielded) self.packedRefreshes().setTightLayoutRefreshPending(true);

  self.packedPlanning().noteCovered(layout);
  self.publishDrawnAnchors(layout);
  if (cover.packed().lastPresentSawWidthChange()) self.packedRefreshes().scheduleSettledReplan();
  if (self.onPackingApplied) self.onPackingApplied();
  answer(run, true);
}

void refused(Manager& self, const RunRef& run, const TightCoverGap& gap) {
  if (gap.kind == TightCoverGap::Kind::solidBar) {
    self.packedReplanning().noteRefusalOverSolidBar(true);
    answer(run, false);
    return;
  }
  // A packed picture that is up stays usable while its frames only disagreed with the photograph.
  if (!(gap.framesDisagreed() && self.packedLayoutShowing())) {
    self.drawnIcons().forget();
  }
  menuBarLog().notice("Tarnfold: tight spacing not applied (" + gap.printed() +
                      ") — falling back to the plain hide");
  self.packedRefusals().noteTightRefusal(gap);
  answer(run, false);
}

void finish(Manager& self, const RunRef& run) {
  if (self.isTornDown || !coverStillRemembered(self, *run)) {
    if (Cover* stale = run->remembered.get()) stale->tearDown();
    answer(run, false);
    return;
  }
  self.packedReplanning().noteRefusalOverSolidBar(false);
  const Answer result = run->last.value_or(std::unexpected(TightCoverGap::barNotOnScreen()));
  if (result) {
    applied(self, run, *self.cover, *result);
    return;
  }
  refused(self, run, result.error());
}

}  // namespace

void DodiRerManagerController::collapseTight(std::function<void(bool)> done) {
  auto run = std::make_shared<Run>();
  run->done = std::move(done);
  run->revealsAtStart = hideReveal_->revealCount();

  hideReveal_->retries().lastHideAttemptGap.reset();
  if (isTornDown) {
    giveUp(*this, run);
    return;
  }
  if (platform::Clock::now() - barCache().stamp() <= kCacheMaxAge) {
    askForPlan(*this, run);
    return;
  }
  census().walkForPlan(weakly([run](Manager& self) {
    if (overtakenBeforeShow(self, run)) return;
    askForPlan(self, run);
  }));
}
