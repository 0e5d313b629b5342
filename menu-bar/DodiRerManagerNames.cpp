// Names and remembered looks of bar items, on the manager's fields.

#include "menu-bar/DodiRerManagerController.h"

void DodiRerManagerController::rememberMemberLooks() {}
