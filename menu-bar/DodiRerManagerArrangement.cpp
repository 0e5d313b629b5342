// What the application's arrangement of our own icons asks the manager.

#include "menu-bar/DodiRerManagerController.h"

bool DodiRerManagerController::arrowOnMainBar() const { return false; }

// Nullopt says the keys are not known, which differs from an empty set, meaning no foreign icons.
std::optional<std::set<std::string>> DodiRerManagerController::mainBarForeignKeysCached() const { return std::nullopt; }

bool DodiRerManagerController::neverHidden() { return false; }

std::optional<double> DodiRerManagerController::firstArrangeTarget(double) { return std::nullopt; }

bool DodiRerManagerController::iconsWantArrange(double, const std::vector<std::string>&) { return false; }

// The cap is armed first, so it is already in place when the notice of the coming move goes out.
void DodiRerManagerController::rehomeRunStarts() {
  armRehomeCap();
  ownIconsWillMove();
}
