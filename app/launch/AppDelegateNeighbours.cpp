// Services of the menu-bar placement and the launchers that live on the delegate, and the
// reaction to screen changes. The placement and launcher services are still placeholders: each
// keeps the state the shell reads and records its call; the features that own them replace these
// bodies.

#include "app/launch/AppDelegate.h"

#include "app/AppSettings.h"
#include "app/DodiRerDiag.h"
#include "app/RowsPanelController.h"
#include "app/StatusItemPositions.h"
#include "launchers/AppsPanelController.h"
#include "launchers/FoldersPanelController.h"
#include "menu-bar/DodiRerCapture.h"
#include "menu-bar/DodiRerCoverController.h"
#include "menu-bar/DodiRerManagerController.h"
#include "platform/Clock.h"
#include "platform/Defaults.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/Screen.h"
#include "platform/StatusButton.h"
#include "platform/StatusItem.h"
#include "platform/Timer.h"

#include <algorithm>
#include <sstream>

namespace {
// The cover is re-planned shortly after the screens change and once more when they settled.
constexpr platform::TimeInterval kCoverReplanDelay = 0.35;
constexpr platform::TimeInterval kCoverRehideDelay = 2.5;
// How long the copies' colours are watched once the later of the two timers has run.
constexpr double kCopyColourWatchSeconds = 20;
}  // namespace

std::string HubPlacementStatus::settingsText() const {
  switch (kind) {
    case Kind::clear:
      return "All Quorvel icons sit right of the │ - “Hide” will tuck other apps’ icons.";
    case Kind::unreadable:
      return "";
    case Kind::blocked: {
      std::string text;
      // The comma goes before each name but the first, so {"A", "B"} gives "A, B" and an empty
      // list gives an empty text.
      for (const auto& name : names) text += (text.empty() ? "" : ", ") + name;
      return text;
    }
  }
  // Each case above returns, so this is reached only by a value outside the enumerators.
  return "";
}

void AppDelegate::applyDodiRerPlacement() {
  neighbourCallsForTesting.push_back("applyDodiRerPlacement");
  // The sweep steps back while our icons change places, or it would push them into the pile.
  if (dodiRerManager) dodiRerManager->ownIconsWillMove();
  // The hub shows while at least one feature is folded into it.
  if (!hubEntries.empty() && !dodiRerHub) {
    // The slot is restored before the hub is made, under the same name that captureSlot uses when
    // the hub goes.
    restoreSlot("Tarnfold.hub");
    dodiRerHub = std::make_unique<DodiRerHubController>();
    // The anchor is asked for at each click, and a click without one does nothing.
    dodiRerHub->onButtonClick = weakly([](AppDelegate& self) {
      if (platform::StatusButton* anchor = self.hubAnchor()) togglePanel(self.rowsPanel(), anchor, std::nullopt);
    });
  } else if (hubEntries.empty() && dodiRerHub) {
    // Taken while the hub still exists; after the reset below there would be no item left to read.
    captureSlot("Tarnfold.hub");
    // An open rows panel is closed before the hub whose button toggles it is destroyed.
    if (rowsPanel_ && rowsPanel_->shown) rowsPanel_->close(false);
    dodiRerHub.reset();
  }
}

// Two set-ups compare equal when the screens come in the same order with the same number, frame
// and scale. Swapping the order alone gives another text, and so counts as a change.
std::string AppDelegate::screenSignature() const {
  std::ostringstream signature;
  for (const auto& screen : platform::Screens::all()) {
    signature << (screen.number ? *screen.number : 0) << '@' << screen.frame.minX() << ',' << screen.frame.minY() << ' '
              << screen.frame.width() << 'x' << screen.frame.height() << '*' << screen.backingScaleFactor << ';';
  }
  return signature.str();
}

void AppDelegate::screenParametersChanged() {
  const std::string signature = screenSignature();
  // A notice that leaves the signature as it was ends here, so it neither restarts the timers nor
  // moves the time of the last real change.
  if (signature == lastScreenSignature) return;
  DodiRerDiag::line("SCREENS changed  " + signature);
  // Stored before the steps below, so a repeated notice for the same screens stops at the
  // comparison.
  lastScreenSignature = signature;
  lastRealScreenChange = platform::Clock::now();
  DodiRerCapture::noteScreens();
  if (dodiRerManager) dodiRerManager->noteRealScreenChange();
  neighbourCallsForTesting.push_back("screensChanged");
  // The test switch leaves out only the two timers; the manager is still told and its colour looks
  // still run.
  if (!DodiRerDiag::testSkips("noreplan")) scheduleCoverReplan();
  if (dodiRerManager) dodiRerManager->quickColourLooksAfterScreenChange();
}

// Starts both timers afresh. With changes at 0 and 0.2 seconds, the first pair is cancelled and
// the runs come at 0.55 and 2.7 seconds.
void AppDelegate::scheduleCoverReplan() {
  // A burst of screen changes gives one run of each, timed from the last change.
  if (coverReplanTimer) coverReplanTimer->invalidate();
  coverReplanTimer = platform::Timer::scheduled(kCoverReplanDelay, false, platform::RunLoopMode::defaultMode,
                                                weakly([](AppDelegate& self, platform::Timer&) {
                                                  // Looked up when the timer fires, not when it is
                                                  // set, since the manager may not exist by then.
                                                  DodiRerManagerController* manager = self.dodiRerManager.get();
                                                  if (!manager) return;
                                                  // Cleared before the replan, so retries used up on
                                                  // the old screens do not count against the new ones.
                                                  manager->tightFallbackRetries = 0;
                                                  manager->replanCoverIfShown(true, false, false, __FILE__, __LINE__);
                                                }));
  if (coverRehideTimer) coverRehideTimer->invalidate();
  coverRehideTimer = platform::Timer::scheduled(
      kCoverRehideDelay, false, platform::RunLoopMode::defaultMode, weakly([](AppDelegate& self, platform::Timer&) {
        DodiRerManagerController* manager = self.dodiRerManager.get();
        if (!manager) return;
        // The hide is put back and the sweep told of the screens before the cover is planned
        // again, so the plan is made from the settled state.
        manager->reapplyHideUnhiddenByRefusal("screen change");
        manager->sweepScreensChanged();
        // The watch needs a cover to look at, so it starts only on Mac 27 while the icons are
        // collapsed and a cover exists.
        if (DodiRerManagerController::isMac27() && manager->collapsed && manager->cover) {
          manager->cover->watchCopyColours(kCopyColourWatchSeconds);
        }
        manager->replanCoverIfShown(true, false, false, __FILE__, __LINE__);
      }));
}

void AppDelegate::checkDodiRerOverflow() {
  // The flag defaults to false, so the check goes ahead until the nudge has been dismissed.
  if (AppSettings::shared().flag("settings.overflowNudgeDismissed", false)) return;
  neighbourCallsForTesting.push_back("checkDodiRerOverflow");
}

void AppDelegate::startRehomeWatch() { neighbourCallsForTesting.push_back("startRehomeWatch"); }

void AppDelegate::rehomeStackedOwnIcons(bool readChevron) {
  // The two entries differ, so a test can see whether the chevron was to be read.
  neighbourCallsForTesting.push_back(readChevron ? "rehomeStackedOwnIcons chevron" : "rehomeStackedOwnIcons");
}


HubPlacementStatus AppDelegate::hubPlacementStatus() const {
  // Without the manager's separator there is nothing to read against.
  return HubPlacementStatus{};
}

bool AppDelegate::arrangeBeforeFirstHideIfWanted(DodiRerManagerController&) {
  neighbourCallsForTesting.push_back("arrangeBeforeFirstHideIfWanted");
  // The answer does not depend on the manager.
  return false;
}

void AppDelegate::startTidyBelow27WatchIfDue() {
  if (DodiRerManagerController::isMac27()) return;
  neighbourCallsForTesting.push_back("startTidyBelow27WatchIfDue");
}

std::vector<std::pair<std::string, std::string>> AppDelegate::appsInDirectory(const std::string& folder) const {
  std::vector<std::pair<std::string, std::string>> apps;
  const auto names = platform::Files::listFolder(folder);
  if (!names) return apps;
  for (const auto& name : *names) {
    // The ending is matched in lower case only, so "X.APP" is left out, as are hidden bundles and
    // a bare ".app".
    if (name.size() <= 4 || !name.ends_with(".app") || name.starts_with(".")) continue;
    // Four characters are cut from the end: "Notes.app" in "/Applications" gives "Notes" and
    // "/Applications/Notes.app".
    apps.emplace_back(name.substr(0, name.size() - 4), folder + "/" + name);
  }
  // Pairs compare by name first and path second. The names compare by character code, so "Zed"
  // comes before "apple".
  std::ranges::sort(apps);
  return apps;
}

std::string AppDelegate::foldersStartURL() const {
  const auto start = AppSettings::shared().store().string("settings.foldersStartPath");
  // An empty stored path counts as none, so both cases start in the home folder.
  return start && !start->empty() ? *start : platform::Paths::home();
}

void AppDelegate::showFolder(const std::string& folder) {
  // Set before the menu is checked, so the current folder is remembered even while there is no
  // menu to fill.
  foldersCurrentURL = folder;
  if (!foldersMenu) return;
  foldersMenu->removeAllItems();
  foldersMenu->addItem(folder).setEnabled(false);
}

void AppDelegate::rebuildAppsMenu() {
  if (!appsMenu) return;
  appsMenu->removeAllItems();
  // The row reaches the delegate through a weak callback, so the menu does not keep it alive.
  appsMenu->addItem("Settings…", weakly([](AppDelegate& self, platform::MenuItem&) { self.openAppsSettings(); }));
}

void AppDelegate::foldersIconClicked(bool secondary) {
  platform::StatusButton* button = foldersItem ? foldersItem->button() : nullptr;
  if (!button) return;
  if (secondary) {
    // The record of the panel not being opened is cleared before the other one toggles. The
    // primary click below does the same the other way round, so neither click leaves the other
    // panel's record behind.
    foldersPanel().dismissGuard.record.reset();
    togglePanel(foldersCommandPanel(), button, std::nullopt);
    return;
  }
  foldersCommandPanel().dismissGuard.record.reset();
  toggleLauncherPanel(foldersPanel(), false, button, std::nullopt);
}

void AppDelegate::appsIconClicked(bool secondary) {
  platform::StatusButton* button = appsItem ? appsItem->button() : nullptr;
  if (!button) return;
  if (secondary) {
    appsPanel().dismissGuard.record.reset();
    togglePanel(appsCommandPanel(), button, std::nullopt);
    return;
  }
  appsCommandPanel().dismissGuard.record.reset();
  // The flag is true for the Apps panel and false for the Folders panel; both clicks share the
  // same toggle.
  toggleLauncherPanel(appsPanel(), true, button, std::nullopt);
}
