// The upkeep of the shown packed cover: its pixel, backdrop and layout refreshes, one
// photograph at a time, their delayed retries and the settled re-read.

#include "menu-bar/packed/PackedRefreshes.h"

#include "app/DodiRerDiag.h"
#include "menu-bar/MenuBarLog.h"
#include "menu-bar/census/DodiRerBarGeometry.h"
#include "menu-bar/cover/DodiRerCoverController.h"
#include "menu-bar/packed/PackedCover.h"
#include "menu-bar/shield/OverflowShield.h"
#include "menu-bar/shield/ShieldWatch.h"
#include "platform/Clock.h"
#include "platform/MainQueue.h"
#include "platform/Screen.h"
#include "platform/SystemLog.h"

#include <cmath>
#include <iterator>
#include <string>
#include <utility>

namespace {

// A layout walk this slow is worth a line.
constexpr double kSlowLayoutWalkMs = 300;
// Delayed retries per generation: one per entry of the delay list.
constexpr int kMostRefreshRetries = static_cast<int>(std::size(PackedRefreshes::ownIconRedrawRetryDelays));
// Pixel failures that point at a changed bar turn into this many layout re-reads per generation.
constexpr int kMostPixelReplans = 3;
// The settled re-read waits this long after the latest sign that the bar was moving.
constexpr platform::TimeInterval kSettledReplanDelay = 1.0;

// A callback that runs `body` on the refreshes while they live.
template <class Body>
auto weakly(PackedRefreshes& refreshes, Body body) {
  return [weak = platform::WeakRef<PackedRefreshes>(&refreshes), body](auto&&... args) {
    if (auto* self = weak.get()) body(*self, std::forward<decltype(args)>(args)...);
  };
}

// The words of the re-read line for a pixel failure that points at a changed bar; none for
// failures a repeat of the same photograph may cure.
std::optional<std::string> replanReason(const TightCoverGap& gap) {
  using Kind = TightCoverGap::Kind;
  if (gap.kind == Kind::unclaimedInk) return "unclaimed ink";
  if (gap.kind == Kind::lostInk) return "lost ink";
  if (gap.kind == Kind::plan && gap.planGap.kind == DodiRerTightCoverPlan::Gap::Kind::noOwnIcons) return "noOwnIcons";
  return std::nullopt;
}

}  // namespace

PackedRefreshes::PackedRefreshes(Needs needs) : needs_(std::move(needs)) {}

PackedRefreshes::~PackedRefreshes() = default;

bool PackedRefreshes::shieldStep() {
  DodiRerCoverController* cover = needs_.cover();
  if (needs_.tornDown() || !needs_.collapsed() || !cover) return false;
  const auto screen = needs_.shield.screen(*cover);
  const auto arrow = DodiRerBarGeometry::dodiRerAgentGeometry().overflowFrame;
  if (!screen || !arrow) return false;
  if (!cover->shield().show(arrow, *screen, true)) return false;
  needs_.shield.start();
  return true;
}

// The end of a pixel refresh: publish the repainted picture, or re-read, repeat or retry.
void PackedRefreshes::pixelRefreshEnded(const LayoutAnswer& answer) {
  if (!answer) menuBarLog().notice("Tarnfold: pixels refresh FAILED - " + answer.error().printed());
  needs_.setTightInFlight(false);
  const bool askedAgain = tightPixelRefreshPending_;
  tightPixelRefreshPending_ = false;

  const auto freshLayoutIfPending = [this] {
    if (!tightLayoutRefreshPending_) return false;
    tightLayoutRefreshPending_ = false;
    refreshTightLayout(false, __LINE__);
    return true;
  };

  if (!answer) {
    const TightCoverGap& gap = answer.error();
    if (gap.kind == TightCoverGap::Kind::barDimmed) {
      if (needs_.barAwayOnOtherScreen()) {
        tightPixelRefreshPending_ = true;
        needs_.waitForBarToReturn();
      } else {
        (void)freshLayoutIfPending();
      }
      return;
    }
    if (freshLayoutIfPending()) return;
    if (const auto reason = replanReason(gap); reason && tightPixelNoOwnIconsReplans_ < kMostPixelReplans) {
      ++tightPixelNoOwnIconsReplans_;
      DodiRerDiag::line("REPLAN refreshPixels after " + *reason + " - reading the frames again, attempt " +
                        std::to_string(tightPixelNoOwnIconsReplans_));
      refreshTightLayout(true, __LINE__);
      return;
    }
    if (askedAgain) {
      refreshTightPixels(false, __LINE__);
    } else {
      scheduleTightPixelRefreshRetry();
    }
    return;
  }

  // A layout asked for meanwhile replaces this picture, so it is not published.
  if (freshLayoutIfPending()) return;
  if (!shieldStep() && needs_.shield.retryCanHelp()) {
    if (askedAgain) {
      refreshTightPixels(false, __LINE__);
    } else {
      scheduleTightPixelRefreshRetry();
    }
    return;
  }
  tightPixelRefreshRetries_ = 0;
  tightPixelNoOwnIconsReplans_ = 0;
  needs_.publishDrawnAnchors(*answer);
  if (DodiRerCoverController* cover = needs_.cover(); cover && cover->packed().lastPresentSawWidthChange()) {
    scheduleSettledReplan();
  }
  if (askedAgain) refreshTightPixels(false, __LINE__);
  needs_.startWaitingSweepIfReady();
}

// The end of a backdrop refresh; whatever it answered, what queued behind it runs next.
void PackedRefreshes::backdropRefreshEnded(const DoneAnswer& answer) {
  needs_.setTightInFlight(false);
  const bool askedAgain = tightBackdropRefreshPending_;
  tightBackdropRefreshPending_ = false;

  if (!answer && answer.error().kind == TightCoverGap::Kind::barDimmed) {
    // A dim bar at home is left alone; one away is photographed once it is back.
    if (needs_.barAwayOnOtherScreen()) {
      tightBackdropRefreshPending_ = true;
      needs_.waitForBarToReturn();
    }
  } else if (!answer) {
    menuBarLog().notice("Tarnfold: backdrop refresh FAILED - " + answer.error().printed());
    refreshTightPixels(false, __LINE__);
  } else {
    (void)shieldStep();
  }

  if (askedAgain) {
    refreshTightBackdrop(__LINE__);
    return;
  }
  if (tightLayoutRefreshPending_) {
    tightLayoutRefreshPending_ = false;
    refreshTightLayout(false, __LINE__);
  } else {
    refreshPendingTightPixelsIfReady();
  }
  needs_.startWaitingSweepIfReady();
}

// The end of a re-plan's photograph. A reveal meanwhile wins even when a new hide followed it:
// the picture was planned for the bar before the reveal.
void PackedRefreshes::replanEnded(const packed::TightInputsPlan& plan, DodiRerCoverController* planned,
                                  int revealsAtStart, const LayoutAnswer& answer) {
  needs_.setTightInFlight(false);
  const bool askedAgain = tightLayoutRefreshPending_;
  tightLayoutRefreshPending_ = false;

  const auto layoutAgainOrRetry = [this, askedAgain] {
    if (askedAgain) {
      refreshTightLayout(false, __LINE__);
    } else {
      scheduleTightLayoutRefreshRetry();
    }
  };

  if (!answer) {
    layoutAgainOrRetry();
    return;
  }

  DodiRerCoverController* cover = needs_.cover();
  const bool sameCover = planned && cover == planned;
  const bool stillHidden = needs_.collapsed() && needs_.revealCount() == revealsAtStart;
  if (stillHidden && sameCover && needs_.packedLayoutShowing()) {
    needs_.adoptPlan(plan);
    if (!shieldStep() && needs_.shield.retryCanHelp()) {
      layoutAgainOrRetry();
      return;
    }
    tightLayoutRefreshRetries_ = 0;
    needs_.noteCovered(*answer);
    needs_.publishDrawnAnchors(*answer);
    if (cover->packed().lastPresentSawWidthChange()) scheduleSettledReplan();
    if (askedAgain) {
      refreshTightLayout(false, __LINE__);
    } else {
      refreshPendingTightPixelsIfReady();
    }
    return;
  }

  if (!sameCover) return;
  cover->hidePrimaryPanelPreservingOverflowShield();
  needs_.forgetRoutes();
  // A hide after the reveal could not photograph while this re-plan did, so it put the plain
  // cover up, and the stale packed picture replaced it: put the plain cover back.
  if (!needs_.collapsed()) return;
  if (const auto inputs = needs_.coverPlanInputs()) (void)cover->show(*inputs);
}

void PackedRefreshes::refreshTightPixels(bool retry, int line) {
  DodiRerCoverController* cover = needs_.cover();
  if (!retry) {
    ++tightPixelRefreshRetryGeneration_;
    tightPixelRefreshRetries_ = 0;
    tightPixelNoOwnIconsReplans_ = 0;
    if (cover) cover->packed().noteBarChanged();
  }

  const bool sweepSettling = needs_.sweepSettling();
  if (sweepSettling || needs_.roomHeld() || needs_.tightInFlight()) {
    DodiRerDiag::line(std::string("HOLD refreshPixels queued - ") +
                      (sweepSettling || needs_.roomHeld() ? "the sweep is settling" : "a capture is in flight"));
    tightPixelRefreshPending_ = true;
    return;
  }

  if (needs_.barAwayOnOtherScreen()) {
    DodiRerDiag::line("HOLD refreshPixels queued - our bar is on another screen");
    tightPixelRefreshPending_ = true;
    needs_.redrawWhileAway();
    needs_.waitForBarToReturn();
    return;
  }

  cover = needs_.cover();
  if (!needs_.collapsed() || !cover || !cover->shownRegion() || !cover->packed().state()) {
    DodiRerDiag::line("HOLD refreshPixels dropped - no tight cover");
    menuBarLog().notice("Tarnfold: pixels refresh refused - no tight cover to re-shoot");
    tightPixelRefreshPending_ = false;
    return;
  }

  if (needs_.coverWorkWaitsWhileLocked("refreshPixels")) {
    tightPixelRefreshPending_ = false;
    return;
  }

  if (needs_.ownIconsMovedSincePlan()) {
    DodiRerDiag::line("REPLAN refreshPixels - our own icons moved since the plan, reading the frames again");
    tightPixelRefreshPending_ = false;
    refreshTightLayout(false, line);
    return;
  }

  DodiRerDiag::line("WHY refreshPixels asked from line " + std::to_string(line) + (retry ? " (retry)" : ""));
  // The flag stays: a request queued before this photograph is served once more after it.
  needs_.setTightInFlight(true);
  cover->refreshTightPixels(
      weakly(*this, [](PackedRefreshes& self, LayoutAnswer answer) { self.pixelRefreshEnded(answer); }));
}

void PackedRefreshes::refreshTightLayout(bool retry, int line) {
  if (!retry) {
    ++tightLayoutRefreshRetryGeneration_;
    ++tightPixelRefreshRetryGeneration_;
    tightLayoutRefreshRetries_ = 0;
    tightPixelRefreshRetries_ = 0;
    if (DodiRerCoverController* cover = needs_.cover()) cover->packed().noteBarChanged();
  }

  if (tightLayoutWalking_) {
    DodiRerDiag::line("HOLD refreshLayout queued - a layout walk is running");
    tightLayoutRefreshPending_ = true;
    return;
  }

  if (!tightLayoutRefreshTarget()) return;

  const platform::TimeInterval started = platform::Clock::uptime();
  tightLayoutWalking_ = true;
  platform::MainQueue::async(weakly(*this, [started, retry, line](PackedRefreshes& self) {
    self.needs_.walkForPlan(weakly(self, [started, retry, line](PackedRefreshes& walked) {
      walked.tightLayoutWalking_ = false;
      const double ms = std::round((platform::Clock::uptime() - started) * 1e6) / 1e3;
      if (ms >= kSlowLayoutWalkMs) {
        DodiRerDiag::line("HOLD refreshLayout walk took " + std::to_string(static_cast<long long>(ms)) + " ms");
      }
      if (walked.needs_.tornDown()) return;
      // What blocked or dropped the request may have changed while the bar was read.
      if (DodiRerCoverController* target = walked.tightLayoutRefreshTarget()) {
        walked.replanTightLayout(*target, retry, line);
      }
    }));
  }));
}

void PackedRefreshes::refreshTightBackdrop(int line) {
  if (needs_.sweepSettling() || needs_.roomHeld() || needs_.tightInFlight()) {
    tightBackdropRefreshPending_ = true;
    return;
  }
  if (needs_.barAwayOnOtherScreen()) {
    tightBackdropRefreshPending_ = true;
    needs_.waitForBarToReturn();
    return;
  }
  if (!needs_.collapsed() || !needs_.packedLayoutShowing() || needs_.coverWorkWaitsWhileLocked("refreshBackdrop")) {
    tightBackdropRefreshPending_ = false;
    return;
  }
  DodiRerDiag::line("WHY refreshBackdrop asked from line " + std::to_string(line));
  // The flag stays: a request queued before this photograph is served once more after it.
  needs_.setTightInFlight(true);
  needs_.cover()->refreshTightBackdrop(
      weakly(*this, [](PackedRefreshes& self, DoneAnswer answer) { self.backdropRefreshEnded(answer); }));
}

DodiRerCoverController* PackedRefreshes::tightLayoutRefreshTarget() {
  const bool sweepSettling = needs_.sweepSettling();
  if (sweepSettling || needs_.roomHeld() || needs_.tightInFlight()) {
    DodiRerDiag::line(std::string("HOLD refreshLayout queued - ") +
                      (sweepSettling || needs_.roomHeld() ? "the sweep is settling" : "a capture is in flight"));
    tightLayoutRefreshPending_ = true;
    return nullptr;
  }
  if (needs_.barAwayOnOtherScreen()) {
    DodiRerDiag::line("HOLD refreshLayout queued - our bar is on another screen");
    tightLayoutRefreshPending_ = true;
    needs_.redrawWhileAway();
    needs_.waitForBarToReturn();
    return nullptr;
  }
  DodiRerCoverController* cover = needs_.cover();
  if (needs_.collapsed() && cover && cover->shownRegion()) {
    if (needs_.coverWorkWaitsWhileLocked("refreshLayout")) {
      tightLayoutRefreshPending_ = false;
      return nullptr;
    }
    return cover;
  }
  tightLayoutRefreshPending_ = false;
  // Revealed: nothing to re-lay, but the arrow may want its shield again.
  if (!needs_.collapsed()) needs_.shield.freshAttempt();
  return nullptr;
}

void PackedRefreshes::replanTightLayout(DodiRerCoverController& target, bool retry, int line) {
  if (!target.shownRegion() || !target.packed().state()) {
    // A plain cover is re-shown over the bar as it now stands; it is never packed from here.
    const auto inputs = needs_.coverPlanInputs();
    if (!inputs) return;
    if (!target.show(*inputs).asRefused()) tightLayoutRefreshRetries_ = 0;
    return;
  }

  const auto plan = needs_.tightInputs();
  if (!plan) {
    DodiRerDiag::line("HOLD refreshLayout has no plan inputs - retry " + std::to_string(tightLayoutRefreshRetries_ + 1) +
                      " of 8");
    scheduleTightLayoutRefreshRetry();
    return;
  }
  if (DodiRerDiag::testSkips("redraw" + std::to_string(tightLayoutRefreshRetries_))) {
    scheduleTightLayoutRefreshRetry();
    return;
  }

  // The new plan photographs the bar afresh: a queued repaint of the old one is moot.
  tightPixelRefreshPending_ = false;
  DodiRerDiag::line("WHY refreshLayout asked from line " + std::to_string(line) + (retry ? " (retry)" : ""));
  needs_.setTightInFlight(true);
  const platform::WeakRef<DodiRerCoverController> weakCover(&target);
  const int revealsAtStart = needs_.revealCount();
  target.showTight(plan->inputs, retry,
                   weakly(*this, [plan = *plan, weakCover, revealsAtStart](PackedRefreshes& self, LayoutAnswer answer) {
                     self.replanEnded(plan, weakCover.get(), revealsAtStart, answer);
                   }));
}

void PackedRefreshes::scheduleRefreshRetry(const char* kind, int& retries, int PackedRefreshes::*generation,
                                           void (PackedRefreshes::*refresh)(bool, int)) {
  if (!needs_.collapsed() || !needs_.packedLayoutShowing() || retries >= kMostRefreshRetries) {
    DodiRerDiag::line(std::string("HOLD ") + kind + " gave up after " + std::to_string(retries) +
                      " retries - the picture stays as it is");
    return;
  }
  const platform::TimeInterval wait = ownIconRedrawRetryDelays[retries];
  ++retries;
  platform::MainQueue::asyncAfter(wait, weakly(*this, [generation, refresh, at = this->*generation](PackedRefreshes& later) {
    if (later.*generation != at) return;
    if (!later.needs_.collapsed() || !later.needs_.packedLayoutShowing()) return;
    (later.*refresh)(true, __LINE__);
  }));
}

void PackedRefreshes::scheduleTightPixelRefreshRetry() {
  scheduleRefreshRetry("refreshPixels", tightPixelRefreshRetries_, &PackedRefreshes::tightPixelRefreshRetryGeneration_,
                       &PackedRefreshes::refreshTightPixels);
}

void PackedRefreshes::scheduleTightLayoutRefreshRetry() {
  scheduleRefreshRetry("refreshLayout", tightLayoutRefreshRetries_, &PackedRefreshes::tightLayoutRefreshRetryGeneration_,
                       &PackedRefreshes::refreshTightLayout);
}

void PackedRefreshes::refreshPendingTightPixelsIfReady() {
  if (!tightPixelRefreshPending_ || !needs_.collapsed() || !needs_.packedLayoutShowing()) return;
  tightPixelRefreshPending_ = false;
  refreshTightPixels(false, __LINE__);
}

void PackedRefreshes::scheduleSettledReplan() {
  if (settledReplanWork_) settledReplanWork_->cancel();
  settledReplanWork_ = platform::MainQueue::asyncAfter(kSettledReplanDelay, weakly(*this, [](PackedRefreshes& self) {
    self.settledReplanWork_.reset();
    if (!self.needs_.collapsed() || !self.needs_.packedLayoutShowing()) return;
    DodiRerDiag::line("REPLAN settled - the bar was moving, reading it again");
    self.refreshTightLayout(false, __LINE__);
  }));
}

void PackedRefreshes::stopRetries() {
  ++tightPixelRefreshRetryGeneration_;
  ++tightLayoutRefreshRetryGeneration_;
  tightPixelRefreshRetries_ = 0;
  tightLayoutRefreshRetries_ = 0;
  tightLayoutRefreshPending_ = false;
}
