// What the application asks of the manager when something outside it changes.
// Least form: a shown plain cover is re-planned in place; the tight-spacing switch and opening
// a hidden item do nothing yet.

#include "menu-bar/DodiRerManagerController.h"

#include "app/DodiRerDiag.h"
#include "menu-bar/DodiRerCoverController.h"

void DodiRerManagerController::applyTightSpacingSetting() {}

void DodiRerManagerController::replanCoverIfShown(bool, bool, bool fromSpaceChange, const char*, int) {
  const bool coverUp = cover && cover->shownRegion.has_value();
  if (fromSpaceChange) {
    solidBarFollowUps = 0;
    spaceReturnReplans = 0;
    DodiRerDiag::line(std::string("SPACE change - collapsed ") + (collapsed ? "true" : "false") + ", cover " +
                      (coverUp ? "up" : "not up"));
  }
  if (!isMac27() || !collapsed || !coverUp) return;
  if (barAwayOnOtherScreen()) {
    tightLayoutRefreshPending = true;
    if (fromSpaceChange) lookAgainAfterSpaceChangeWhileAway();
    waitForBarToReturn();
    return;
  }
  replanFillCover(false);
}

void DodiRerManagerController::openHiddenItem(const std::string&, const std::optional<std::string>&) {}
