// What a refused packed cover leads to: keeping the one shown, the plain cover, a timed retry,
// a notice, or the icons shown.

#include "menu-bar/DodiRerManagerController.h"

void DodiRerManagerController::noteTightRefusal(const TightCoverGap& gap) {
  lastTightGap = gap;
  lastHideAttemptGap = gap;
}
bool DodiRerManagerController::keptPackedCoverOnStaleFrames() { return false; }
void DodiRerManagerController::scheduleKeptPackedRetry() {}
void DodiRerManagerController::scheduleSolidBarFollowUp() {}
void DodiRerManagerController::replanFillCover(bool) {}
void DodiRerManagerController::dropCoverRevealedDuringCapture(bool) {}
