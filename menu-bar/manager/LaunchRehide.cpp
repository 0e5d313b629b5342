// Bringing back, once the bar is ready, a hide that is armed but off: at launch, after a locked
// screen or a refusal, and when our icons come back from another display's bar.

#include "menu-bar/manager/LaunchRehide.h"

#include "app/AppSettings.h"
#include "app/DodiRerDiag.h"
#include "menu-bar/away/AwayWait.h"
#include "menu-bar/census/DodiRerBarGeometry.h"
#include "menu-bar/manager/DodiRerManagerController.h"
#include "menu-bar/manager/HideNotice.h"
#include "menu-bar/manager/HideSettings.h"
#include "menu-bar/manager/LockWait.h"
#include "menu-bar/pile/PileReading.h"
#include "platform/MainQueue.h"
#include "platform/ScreenCapture.h"

#include <fmt/format.h>

#include <utility>

namespace {

// Our icons get at most 30 looks 0.5 s apart, so 15 s; after that the restore goes on even with
// icons still unplaced.
constexpr platform::TimeInterval kPlacementWait = 0.5;
constexpr int kPlacementWaits = 30;
// Six tries with 0.8 s after each refused one but the last: five gaps, 4 s, plus the time the
// hides themselves take.
constexpr int kAttempts = 6;
constexpr platform::TimeInterval kAttemptGap = 0.8;
constexpr platform::TimeInterval kLateRetryDelay = 30;

const char* boolText(bool value) { return value ? "true" : "false"; }

// Whether a hide now would take the packed cover, as the attempt line reports it.
bool tightWanted() {
  // Only feeds the attempt's log line; the hide is not given this answer.
  if (!DodiRerManagerController::isMac27() || !platform::ScreenCapture::preflightAccess()) return false;
  return AppSettings::shared().flag(HideSettings::kTightSpacingKey, false) ||
         !DodiRerBarGeometry::coverScreenHasNotch();
}

// A callback that runs `body` on the restore while it lives.
template <class Body>
auto weakly(LaunchRehide& rehide, Body body) {
  // Timers and hide completions can come after the restore has ended; the weak reference then
  // turns them into nothing.
  return [weak = platform::WeakRef<LaunchRehide>(&rehide), body](auto&&... args) {
    if (auto* self = weak.get()) body(*self, std::forward<decltype(args)>(args)...);
  };
}

}  // namespace

LaunchRehide::LaunchRehide(Needs needs) : needs_(std::move(needs)) {}

LaunchRehide::~LaunchRehide() = default;

bool LaunchRehide::takeWaiting() {
  if (!waiting_) return false;
  waiting_ = false;
  return true;
}

// Every wait or refused try comes back in here through a callback, so all conditions are checked
// again from the top. `attempt` counts the hides already tried, `placementWait` the looks for our
// icons before this try.
void LaunchRehide::restore(int attempt, int placementWait) {
  if (needs_.tornDown()) return;
  // Only a (0, 0) call is turned away while a restore runs; its own continuations, such as (0, 1)
  // or (1, 0), must pass although `running_` is set.
  const bool freshStart = attempt == 0 && placementWait == 0;
  if (freshStart && running_) return;
  // The hide may have been disarmed or have gone up during a wait. Clearing `running_` lets a
  // later start in.
  if (!needs_.hideArmed() || needs_.collapsed()) {
    running_ = false;
    return;
  }
  // Asked before the hold is set, so repeated starts behind one lock log a single line. The hold
  // is what LockWait looks for at the unlock, and `running_` is cleared so that the start made
  // then is not turned away.
  if (DodiRerBarGeometry::screenIsLocked()) {
    if (!needs_.lockWait.hideWaitsForUnlock()) DodiRerDiag::line("LAUNCH re-hide waits - the screen is locked");
    needs_.lockWait.holdHideForUnlock();
    running_ = false;
    return;
  }

  const auto unplaced = needs_.ownIconsUnplaced();
  if (unplaced && placementWait < kPlacementWaits) {
    if (placementWait == 0) DodiRerDiag::line("LAUNCH re-hide waits - our icons are not placed yet: " + *unplaced);
    running_ = true;
    platform::MainQueue::asyncAfter(kPlacementWait, weakly(*this, [attempt, placementWait](LaunchRehide& self) {
                                      self.restore(attempt, placementWait + 1);
                                    }));
    return;
  }
  if (placementWait >= 1) {
    DodiRerDiag::line(fmt::format("LAUNCH our icons placed after {:.1f} s", placementWait * kPlacementWait));
  }

  AwayWait& away = needs_.awayWait;
  if (away.barAwayOnOtherScreen()) {
    // The first try is made on the other screen. Once a try was refused, or a later one finds the
    // bar away, the restore stops and `waiting_` marks it for `takeWaiting`.
    if (attempt >= 1) {
      DodiRerDiag::line("LAUNCH re-hide waits - our icons are on another screen's bar");
      waiting_ = true;
      running_ = false;
      away.waitForBarToReturn();
      away.coverHiddenIconsWhileHideWaits();
      return;
    }
    DodiRerDiag::line("LAUNCH re-hide while our icons are on another screen's bar - planning there");
    running_ = true;
    // Set only around this hide: the completion clears it before looking at the outcome.
    away.setLaunchAwayTry(true);
    needs_.hide(true, weakly(*this, [](LaunchRehide& self, bool hidden) {
                  self.needs_.awayWait.setLaunchAwayTry(false);
                  if (hidden || !self.needs_.hideArmed()) {
                    self.running_ = false;
                    return;
                  }
                  // Goes on as attempt 1: with the bar still away this ends in the wait above,
                  // with the bar back the remaining tries follow here.
                  self.restore(1, 0);
                }));
    return;
  }

  running_ = true;
  if (needs_.mac27() && attempt == 0 && !needs_.pileReading.readThisRun()) {
    // Marked before the reading starts, so the call that follows it goes past this block instead
    // of reading again.
    needs_.pileReading.markReadThisRun();
    needs_.pileReading.readApplePile("before the launch's hide", false, false,
                                     weakly(*this, [placementWait](LaunchRehide& self) {
                                       // With `placementWait` 0 the next call looks like a fresh
                                       // start and would be turned away while `running_` is set.
                                       self.running_ = false;
                                       self.restore(0, placementWait);
                                     }));
    return;
  }

  DodiRerDiag::line(fmt::format("LAUNCH re-hide attempt {}  tightWanted {}  inFlight {}  revealDropPending {}",
                                attempt + 1, boolText(tightWanted()), boolText(needs_.tightInFlight()),
                                boolText(needs_.revealDropPending())));
  // Compared when giving up, to learn whether any notice went out during the tries.
  if (attempt == 0) noticeBaseline_ = needs_.noticesEmitted();
  // Attempts 0 to 4 are quiet; attempt 5, the last, is not.
  const bool revalidating = attempt < kAttempts - 1;
  needs_.hide(revalidating, weakly(*this, [attempt](LaunchRehide& self, bool hidden) {
                // A hide disarmed in the meantime ends the restore too, without a retry or a
                // notice.
                if (hidden || !self.needs_.hideArmed()) {
                  self.running_ = false;
                  return;
                }
                if (attempt < kAttempts - 1) {
                  platform::MainQueue::asyncAfter(kAttemptGap, weakly(self, [attempt](LaunchRehide& again) {
                                                    // The placement count starts again at 0, as our
                                                    // icons may have moved since the last try.
                                                    again.restore(attempt + 1, 0);
                                                  }));
                  return;
                }
                self.running_ = false;
                self.needs_.noteUnhiddenByRefusal();
                // One late retry in the life of this object, even when a later restore gives up as
                // well.
                if (!self.lateRetryDone_) {
                  self.lateRetryDone_ = true;
                  platform::MainQueue::asyncAfter(kLateRetryDelay, weakly(self, [](LaunchRehide& later) {
                                                    later.needs_.reapplyHideUnhiddenByRefusal(
                                                        "a launch that gave up, 30 s later");
                                                  }));
                }
                // Stays silent when a notice already went out since the first try, so the user is
                // not told twice.
                if (self.needs_.noticesEmitted() == self.noticeBaseline_) {
                  self.needs_.emitNotice(HideNotice::launchRestoreGaveUp(kAttempts));
                }
              }));
}
