// Keeping the hide across screen lock and sleep.
// Least form: nothing waits for the unlock and nothing re-hides yet.

#include "menu-bar/DodiRerManagerController.h"

void DodiRerManagerController::rehideAfterLockOrSleep(const std::string&) {}
void DodiRerManagerController::replanAfterUnlock() {}
bool DodiRerManagerController::coverWorkWaitsWhileLocked(const std::string&) { return false; }
