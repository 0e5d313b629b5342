// Restoring, at launch, a hide that was armed when the program last quit.
// Least form: nothing is restored yet.

#include "menu-bar/DodiRerManagerController.h"

void DodiRerManagerController::restoreCollapseAtLaunch(int, int) {}
