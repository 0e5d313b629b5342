// The shield over the system's overflow arrow.
// Least form: no shield is put up yet.

#include "menu-bar/DodiRerManagerController.h"

void DodiRerManagerController::attemptOverflowShield(int, int) {}
void DodiRerManagerController::checkOverflowShieldSoon() {}
void DodiRerManagerController::startOverflowShieldWatch() {}
