// The system's overflow (the pile) as the manager reads and shows it.
// Least form: the pile is never opened or shown; the bar readings come from Accessibility.

#include "menu-bar/DodiRerManagerController.h"

#include "menu-bar/DodiRerBarGeometry.h"
#include "menu-bar/DodiRerCoverController.h"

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
