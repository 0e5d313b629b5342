// The system's overflow (the pile) as the manager reads and shows it.
// Least form: the pile is never opened or shown; the bar readings come from Accessibility; an
// item picked under the chevron is looked for once and pressed where it is.

#include "menu-bar/DodiRerManagerController.h"

#include "app/DodiRerDiag.h"
#include "menu-bar/DodiRerBarGeometry.h"
#include "menu-bar/DodiRerCoverController.h"
#include "menu-bar/DodiRerIconOwners.h"
#include "menu-bar/DodiRerResolution.h"
#include "platform/BackgroundQueue.h"
#include "platform/MainQueue.h"

#include <cmath>

void DodiRerManagerController::notePileWalk(bool agentAnswered, bool arrowListed,
                                            const std::set<std::string>& unreadBundles) {
  lastPileWalk_ = PileWalk{agentAnswered, arrowListed, unreadBundles};
}

bool DodiRerManagerController::closeApplePileIfOpen(const std::string&) { return false; }

std::optional<int> DodiRerManagerController::mainBarItemsLeft(double x) const {
  return DodiRerBarGeometry::mainBarItemsLeft(x);
}

std::string DodiRerManagerController::mainBarItemsBetween(double a, double b) const {
  return DodiRerBarGeometry::mainBarItemsBetween(a, b);
}

double DodiRerManagerController::frontmostMenusMaxX() const {
  const auto owner = platform::Workspace::menuBarOwningApplication();
  return owner ? DodiRerBarGeometry::menusMaxX(owner->processIdentifier) : 0;
}

std::optional<DodiRerManagerController::PileBarPlace> DodiRerManagerController::pileBarPlace() const {
  return std::nullopt;
}

void DodiRerManagerController::applyPileBar(const std::string&) {}
void DodiRerManagerController::refreshPileBar(const std::string&, bool) {}
void DodiRerManagerController::sweepSettled() {}
void DodiRerManagerController::watchRunningAppsForIconsToSweep() {}

std::optional<platform::Screen> DodiRerManagerController::shieldScreen(const DodiRerCoverController& cover) const {
  if (cover.tight) return cover.tight->inputs.screen;
  if (!collapsed && revealShieldAwayBar) return revealShieldAwayBar;
  const auto screens = platform::Screens::all();
  if (screens.empty()) return std::nullopt;
  return screens.front();
}

void DodiRerManagerController::readPileMakingRoom(std::function<void()> then) {
  pileReadRunning = true;
  for (const auto& owner : DodiRerIconOwners::iconOwners()) pileReadOwners.insert(owner);
  platform::MainQueue::async(weakly([then = std::move(then)](DodiRerManagerController& self) {
    self.pileReadRunning = false;
    if (then) then();
  }));
}

void DodiRerManagerController::noteOpenedUnderChevron(const std::string&) {}
void DodiRerManagerController::armResweep() {}

void DodiRerManagerController::pressWhenOnScreen(const std::string& bundleID, const std::optional<std::string>& detail,
                                                 const std::optional<std::string>& identifier,
                                                 std::optional<double> recordedMinX, int attempt) {
  if (attempt == 0) {
    pileOpenedForItem = false;
    roomTriedForItem = false;
  }
  std::size_t ownerItems = 0;
  for (const auto& item : cache) ownerItems += item.bundleID == bundleID ? 1 : 0;
  const auto found = resolveDodiRerItem(bundleID, detail, identifier, recordedMinX, isMac27(), 1.0, ownerItems > 1, ownPID);
  const std::string detailText = detail ? *detail : "no detail";
  if (!found || found->frame.width() < 1) {
    DodiRerDiag::line("OPEN " + bundleID + " " + detailText + " not found - nothing pressed");
    pileOpening.reset();
    return;
  }
  const auto whole = [](double x) { return std::to_string(static_cast<long long>(std::trunc(x))); };
  DodiRerDiag::line("OPEN " + bundleID + " " + detailText + " pressed at " + whole(found->frame.minX()) + ".." +
                    whole(found->frame.maxX()) + " look " + std::to_string(attempt) + ", matched by " + found->how);
  if (isMac27()) {
    // The owner may answer a press slowly; the main thread must not wait for it.
    platform::BackgroundQueue::async(platform::QualityOfService::userInitiated,
                                     [element = found->element, action = found->action] { (void)element.perform(action); });
  } else {
    (void)found->element.perform(found->action);
  }
  pileOpening.reset();
}
