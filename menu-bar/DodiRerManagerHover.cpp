// Revealing on hover and hiding again after a while.
// Least form: no hover watch and no auto-hide yet.

#include "menu-bar/DodiRerManagerController.h"

void DodiRerManagerController::applyHoverReveal() {}
void DodiRerManagerController::armManualAutoHide() {}
