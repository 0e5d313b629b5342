// The chevron: what a click on it does, and the reads of the system's overflow it starts.
// Least form: the chevron carries the drop-down menu, and an overflow read ends at once.

#include "menu-bar/DodiRerManagerController.h"

#include "platform/StatusItem.h"

void DodiRerManagerController::applyControlInteraction() {
  if (controlItem && menu) controlItem->setMenu(menu.get());
}

void DodiRerManagerController::readApplePile(const std::string&, bool, bool, std::function<void()> then) {
  if (then) then();
}

std::vector<std::string> DodiRerManagerController::ownIconsInApplePile() const { return {}; }

void DodiRerManagerController::menuNeedsUpdate(platform::Menu&) {}
