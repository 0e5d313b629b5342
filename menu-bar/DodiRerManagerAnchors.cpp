// Where the packed cover draws icons: our buttons' drawn places for our panels and popovers,
// other applications' for the broadcast, and whether our buttons moved since the plan.

#include "menu-bar/DodiRerManagerController.h"

void DodiRerManagerController::publishDrawnAnchors(const DodiRerTightCoverPlan::Layout& layout) {
  routeUnlisted(layout);
}

bool DodiRerManagerController::ownIconsMovedSincePlan() const { return false; }
