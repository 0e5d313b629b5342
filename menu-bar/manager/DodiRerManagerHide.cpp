// The manager's side of hiding and revealing (manager/HideReveal.h): what the hide needs of the
// cover, the sweep, the pile and the application, and the entry points the program calls.

#include "menu-bar/manager/DodiRerManagerController.h"

#include "app/AppSettings.h"
#include "menu-bar/away/AwayWait.h"
#include "menu-bar/census/BarItemCache.h"
#include "menu-bar/census/DodiRerBarGeometry.h"
#include "menu-bar/cover/DodiRerCoverController.h"
#include "menu-bar/hover/HiddenBarHover.h"
#include "menu-bar/list/ListMemory.h"
#include "menu-bar/manager/HideReveal.h"
#include "menu-bar/manager/HideSettings.h"
#include "menu-bar/manager/LaunchRehide.h"
#include "menu-bar/manager/LockWait.h"
#include "menu-bar/packed/PackedHide.h"
#include "menu-bar/packed/PackedPlanning.h"
#include "menu-bar/packed/PackedRefreshes.h"
#include "menu-bar/pile/PileBar.h"
#include "menu-bar/pile/PileReading.h"
#include "menu-bar/replay/DrawnIconRoutes.h"
#include "menu-bar/shield/ShieldWatch.h"
#include "menu-bar/sweep/DodiRerSweep.h"
#include "menu-bar/sweep/SweepDriver.h"
#include "menu-bar/sweep/SweepRuns.h"
#include "menu-bar/sweep/SweepStart.h"
#include "platform/Defaults.h"
#include "platform/StatusItem.h"

// Builds the table through which HideReveal reaches the rest of the manager. Most entries are
// lambdas that look up their part when called, so a cover or spacer that comes or goes later is
// still found. Entries that use a member pointer directly, such as packedHide_ or pileBar_, need
// that part to exist by the time they are called.
std::unique_ptr<HideReveal> DodiRerManagerController::makeHideReveal() {
  // The hide lives inside the manager, so it may hold the manager plainly.
  return std::make_unique<HideReveal>(HideReveal::Needs{
      .tornDown = isTornDown,
      .mac27 = [] { return isMac27(); },
      .hideArmed = [] { return HideSettings::hideArmed(); },
      .setArmed = [](bool armed) { platform::Defaults::standard().set(HideSettings::kArmedKey, armed); },
      .disarm =
          [] {
            // Goes further than setArmed(false): it also removes the tidy-pressed key, so
            // disarming leaves neither mark in the defaults.
            auto& defaults = platform::Defaults::standard();
            defaults.set(HideSettings::kArmedKey, false);
            defaults.remove(HideSettings::kTidyPressedKey);
          },
      .turnOnHotKey =
          [] {
            AppSettings& settings = AppSettings::shared();
            // An enabled hot key ends the call here, so the change handler runs only on a real
            // switch from off to on. A setting never stored reads as off.
            if (settings.flag(HideSettings::kHotKeyEnabledKey, false)) return;
            // Stored before the handler is called, so a handler that reads the setting finds it
            // already on.
            settings.store().set(HideSettings::kHotKeyEnabledKey, true);
            if (settings.onDeclutterHotKeyChange) settings.onDeclutterHotKeyChange();
          },
      .packedWanted = [] { return HideSettings::packedWanted(); },
      .safeToCollapse = hooks.safeToCollapse,
      .onPlacementUnsafe = hooks.onPlacementUnsafe,
      .onHideApplied = hooks.onHideApplied,
      .ownIconsEaten = hooks.ownIconsEaten,
      .onHideNotice = hooks.onHideNotice,
      .onHidePressed = hooks.onHidePressed,
      .arrangeBeforeFirstHide = hooks.arrangeBeforeFirstHide,
      .ownIcons =
          [this] {
            std::vector<DodiRerCoverItems::OwnIcon> icons;
            // The hook is optional, and without it the list is empty. It is asked on each call, so
            // the edges are those of the moment and not of the time the table was built.
            if (hooks.coverOwnIconEdges) {
              for (const ownicons::OwnIconEdge& edge : hooks.coverOwnIconEdges()) icons.push_back({edge.name, edge.minX, edge.maxX});
            }
            return icons;
          },
      .setSeparatorWidened =
          [this](bool widened) {
            // Without a separator there is nothing to widen. Otherwise the item takes
            // collapsedLength for the hide and goes back to the variable length after it, so no
            // earlier width has to be remembered.
            if (!separatorItem) return;
            separatorItem->setLength(widened ? collapsedLength : platform::StatusItem::kVariableLength);
          },
      .tightInFlight = [this] { return sweepStart().tightInFlight(); },
      .setTightInFlight = [this](bool inFlight) { sweepStart().setTightInFlight(inFlight); },
      .collapseTight = [this](std::function<void(bool)> done) { packedHide_->collapseTight(std::move(done)); },
      .startSweepIfTight = [this] { sweepStart().startSweepIfTight(); },
      .runQueuedTightRefresh = [this] { sweepStart().runQueuedTightRefresh(); },
      .stopPackedRetries = [this] { packedRefreshes().stopRetries(); },
      .replanWithPackedRetry = [this](const char* file,
                                      int line) { replanCoverIfShown(true, false, false, file, line); },
      .coverWorkWaitsWhileLocked = [this](const std::string& tag) { return lockWait().coverWorkWaitsWhileLocked(tag); },
      .showCover = [this](const CoverPlanInputs& inputs) { return ensureCover().show(inputs); },
      .coverShownRegion = [this] { return cover ? cover->shownRegion() : std::nullopt; },
      .frontmostMenusMaxX = [this] { return packedPlanning().planMenusMaxX(); },
      .barItems = [this]() -> const std::vector<DodiRerBarItem>& { return barCache().items(); },
      .refreshCache = [this] { refreshCache(); },
      .noteCovered = [this](const std::vector<std::string>& keys) { listMemory().noteCovered(keys); },
      .packedLayoutShowing = [this] { return sweepStart().packedLayoutShowing(); },
      .packedCoveredKeys = [this]() -> const std::vector<std::string>& { return listMemory().coveredKeys(); },
      .listHiddenKeys = [this](const std::vector<std::string>& keys) { listMemory().listHiddenKeys(keys); },
      .lowerCoverAndForgetClicks =
          [this] {
            // Only the primary panel goes down; the overflow shield stays up. The panel is lowered
            // first, and then the clicks on drawn icons are forgotten, which happens even when no
            // cover was ever made.
            if (cover) cover->hidePrimaryPanelPreservingOverflowShield();
            drawnIcons().forget();
          },
      .barAwayOnOtherScreen = [this] { return awayWait().barAwayOnOtherScreen(); },
      .waitForBarToReturn = [this] { awayWait().waitForBarToReturn(); },
      .setPlannedAway = [this](bool planned) { awayWait().setPlannedAway(planned); },
      .launchAwayTry = [this] { return awayWait().launchAwayTry(); },
      .coverHiddenIconsWhileHideWaits = [this] { awayWait().coverHiddenIconsWhileHideWaits(); },
      .sweepMoving =
          [this] {
            // Settling and up both count as moving, so the answer stays true from the start of the
            // raise until the spacer is down. No spacer means no movement.
            const DodiRerSweep* spacer = sweepDriver().spacer();
            return spacer && (spacer->isSettling() || spacer->isUp());
          },
      .lowerSweep = [this](const std::string& why) { sweepDriver().spacer()->down(why); },
      .forgetNothingLeft = [this] { sweepRuns().forgetNothingLeft(); },
      .cancelShieldAttempts = [this] { shieldWatch().cancelAttempts(); },
      .freshShieldAttempt = [this] { shieldWatch().freshAttempt(); },
      .hidePileBar = [this](const std::string& why) { pileBar_->hide(why); },
      .refreshPileBar = [this](const std::string& why) { pileBar().refresh(why, true); },
      .readPileForHide = [this](const std::string& why,
                                std::function<void()> then) { pileReading_->readApplePile(why, true, false, std::move(then)); },
      .applyHoverReveal = [this] { hover().apply(); },
      .armManualAutoHide = [this] { hover().armManualAutoHide(); },
      .dropManualAutoHide = [this] { hover_->dropManualAutoHide(); },
      .restoreHide = [this] { launchRehide().restore(0, 0); },
  });
}

// The completion is moved on, so HideReveal alone decides when it runs and with what result. The
// launch restore comes through here too, passing its own revalidating flag and false for
// manualHide.
void DodiRerManagerController::collapse(bool revalidating, bool manualHide, std::function<void(bool)> completion) {
  hideReveal_->collapse(revalidating, manualHide, std::move(completion));
}
// The line number is the caller's own: coverClicked passes __LINE__, for instance, so a reveal can
// be told apart by where it was asked for.
void DodiRerManagerController::reveal(int line) { hideReveal_->reveal(line); }
// This and the entry points after it add no checks of their own. They need hideReveal_ to be made
// already, and any decision to ignore a call is taken there.
void DodiRerManagerController::hideLeftOfSeparator() { hideReveal_->hideLeftOfSeparator(); }
void DodiRerManagerController::showAllIcons() { hideReveal_->showAllIcons(); }
void DodiRerManagerController::toggleTuckFromHotKey() { hideReveal_->toggleTuckFromHotKey(); }
void DodiRerManagerController::revalidateCollapse() { hideReveal_->revalidateCollapse(); }
// Also handed to LaunchRehide as one of its needs, so the restore and outside callers take the
// same path and both give a reason.
void DodiRerManagerController::reapplyHideUnhiddenByRefusal(const std::string& reason) {
  hideReveal_->reapplyHideUnhiddenByRefusal(reason);
}

// The manager keeps no flag of its own: this is HideReveal's answer, and the cover's hooks, the
// lock wait, the launch restore and the item opening all ask here. A second copy of the state
// could drift from it.
bool DodiRerManagerController::collapsed() const { return hideReveal_->collapsed(); }

