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

std::optional<DodiRerManagerController::PileBarPlace> DodiRerManagerController::pileBarPlace() const {
  return std::nullopt;
}

void DodiRerManagerController::applyPileBar(const std::string&) {}
void DodiRerManagerController::refreshPileBar(const std::string&, bool) {}
std::optional<platform::Screen> DodiRerManagerController::shieldScreen(const DodiRerCoverController& cover) const {
  if (cover.tight) return cover.tight->inputs.screen;
  if (!collapsed && revealShieldAwayBar) return revealShieldAwayBar;
  const auto screens = platform::Screens::all();
  if (screens.empty()) return std::nullopt;
  return screens.front();
}

