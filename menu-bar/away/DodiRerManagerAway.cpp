// The manager's side of the wait for our icons to come back from another display's bar
// (away/AwayWait.h): what the wait needs of the hide, the cover, the packed cover and the sweep,
// and the calls the rest of the manager makes into it.

#include "menu-bar/manager/DodiRerManagerController.h"

#include "menu-bar/away/AwayGlyphRedraws.h"
#include "menu-bar/away/AwayWait.h"
#include "menu-bar/manager/HideReveal.h"
#include "menu-bar/manager/HideSettings.h"
#include "menu-bar/manager/LaunchRehide.h"
#include "menu-bar/packed/PackedHide.h"
#include "menu-bar/packed/PackedRefreshes.h"
#include "menu-bar/shield/ShieldWatch.h"
#include "menu-bar/sweep/DodiRerSweep.h"
#include "menu-bar/sweep/SweepDriver.h"
#include "menu-bar/sweep/SweepRuns.h"
#include "menu-bar/sweep/SweepStart.h"

// Gives the wait callbacks instead of values, so each answer is read when the wait asks. The cover
// is fetched anew on every call and may be null there, while ensureCover hands out a reference.
// The members the callbacks reach through must be set by the time one of them runs.
std::unique_ptr<AwayWait> DodiRerManagerController::makeAwayWait() {
  // The wait lives inside the manager, so it may hold the manager plainly.
  return std::make_unique<AwayWait>(AwayWait::Needs{
      .mac27 = [] { return isMac27(); },
      .tornDown = [this] { return isTornDown; },
      .collapsed = [this] { return collapsed(); },
      .hideArmed = [] { return HideSettings::hideArmed(); },
      .controlItem = [this] { return controlItem.get(); },
      .cover = [this] { return cover.get(); },
      .ensureCover = [this]() -> DodiRerCoverController& { return ensureCover(); },
      .hideWaitsOff =
          [this] {
            // True only while the hide is not in force although it is armed, and either a launch
            // restore is waiting or a refusal undid the hide.
            return !collapsed() && (launchRehide_->waiting() || hideReveal_->unhiddenByRefusal()) &&
                   HideSettings::hideArmed();
          },
      .packedCoverUsable = [] { return HideSettings::packedCoverUsable(); },
      .resumeWaitingLaunchRestore =
          [this] {
            // The result tells the wait whether a restore was called for; without a waiting one
            // nothing is touched.
            if (!launchRehide_->takeWaiting()) return false;
            launchRehide().restore(0, 0);
            return true;
          },
      .forgetForeignChangesWhileAway = [this] { awayGlyphRedraws_->forgetForeignChanges(); },
      .lowerSweepAfterHeldScreensChange =
          [this] {
            // The held change is taken before the spacer is looked at, so it is taken even when
            // there is no spacer to lower. Retries are forgotten only together with a lowering,
            // and a spacer that is still settling is lowered just like one that is up.
            if (!sweepRuns().takeHeldScreensChange()) return;
            DodiRerSweep* spacer = sweepDriver().spacer();
            if (spacer && (spacer->isSettling() || spacer->isUp())) {
              spacer->down("screens changed while our icons were away");
              sweepRuns().forgetRetries();
            }
          },
      .lookAtForeignIconsWhileAway =
          [this] {
            // The second argument is true only while no foreign change is noted, and is worked out
            // afresh on each call.
            awayGlyphRedraws_->redrawForeignIconsWhileAway(false, awayGlyphRedraws_->foreignChanged().empty());
          },
      .tightInFlight = [this] { return sweepStart().tightInFlight(); },
      .setTightInFlight = [this](bool inFlight) { sweepStart().setTightInFlight(inFlight); },
      .collapseTight = [this](std::function<void(bool)> done) { packedHide_->collapseTight(std::move(done)); },
      .owePixelRefresh = [this] { packedRefreshes().setTightPixelRefreshPending(true); },
      .oweLayoutRefresh = [this] { packedRefreshes().setTightLayoutRefreshPending(true); },
      .runQueuedTightRefresh = [this] { sweepStart().runQueuedTightRefresh(); },
      .refreshBackdropIfOwed =
          [this](int line) {
            // The pending flag is tested here, so the wait may call this freely; without a refresh
            // owed it does nothing.
            if (packedRefreshes().tightBackdropRefreshPending()) packedRefreshes().refreshTightBackdrop(line);
          },
      .startSweepIfTight = [this] { sweepStart().startSweepIfTight(); },
      .scheduleOwnIconPostCheck = [this] { hideReveal_->scheduleOwnIconPostCheck(false); },
      .freshShieldAttempt = [this] { shieldWatch().freshAttempt(); },
      .reapplyHideUnhiddenByRefusal = [this](const std::string& reason) { reapplyHideUnhiddenByRefusal(reason); },
      .reveal = [this](int line) { reveal(line); },
      .hide = [this] { collapse(false, false, nullptr); },
  });
}

