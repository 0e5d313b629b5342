// The manager's remembered looks, kept by the naming code.

#include "menu-bar/DodiRerManagerController.h"

#include "menu-bar/DodiRerItemNames.h"

void DodiRerManagerController::rememberMemberLooks() {
  (void)DodiRerItemNames::rememberMemberLooks(cache, members, memberLooks, looksKey);
}
