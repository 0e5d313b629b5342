// The manager's remembered looks, kept by the naming code.

#include "menu-bar/manager/DodiRerManagerController.h"

#include "menu-bar/census/BarItemCache.h"
#include "menu-bar/census/DodiRerItemNames.h"

void DodiRerManagerController::rememberMemberLooks() {
  (void)DodiRerItemNames::rememberMemberLooks(barCache().items(), members, memberLooks, looksKey);
}
