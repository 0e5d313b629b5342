// Our icons on another display's bar.
// Least form: the bar is never taken to be away.

#include "menu-bar/DodiRerManagerController.h"

bool DodiRerManagerController::barAwayOnOtherScreen() const { return false; }
void DodiRerManagerController::waitForBarToReturn() {}
void DodiRerManagerController::coverHiddenIconsWhileHideWaits() {}
