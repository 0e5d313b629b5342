// Keeping a packed cover current: the re-plan runs and the checks made on an activation.

#include "menu-bar/DodiRerManagerController.h"

void DodiRerManagerController::replanShownPackedCover(bool) { setTightInFlight(false); }
void DodiRerManagerController::retryPackedOverPlainCover() { setTightInFlight(false); }
bool DodiRerManagerController::replanIfMenusUnderCover() { return false; }
void DodiRerManagerController::checkTightFenceAfterActivation() {}
void DodiRerManagerController::refreshTightPixelsOnActivation() {}
