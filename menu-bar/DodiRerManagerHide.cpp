/*
 * Answers hide and reveal requests from the manager's present state: collapse reports the
 * collapsed flag without changing it, reveal clears that flag, and the queries return false or no
 * plan.
 */
#include "menu-bar/DodiRerManagerController.h"

void DodiRerManagerController::collapse(bool, bool, std::function<void(bool)> completion) {
  // An empty std::function throws when called, hence the test. The completion runs before collapse
  // returns, so the caller must be ready for it by then.
  if (completion) completion(collapsed);
}
void DodiRerManagerController::collapseWithFill(bool) {}
std::optional<CoverPlanInputs> DodiRerManagerController::coverPlanInputs() const { return std::nullopt; }
bool DodiRerManagerController::retryHideOnStaleFrames(bool, bool) { return false; }
void DodiRerManagerController::scheduleTightFallbackRetry() {}
bool DodiRerManagerController::hideEatsOwnIcons() const { return false; }
// Cleared whatever the argument; replanCoverIfShown and the sweep's shieldChevron callback both
// stop once this is false.
void DodiRerManagerController::reveal(int) { collapsed = false; }
void DodiRerManagerController::finishReveal() {}
void DodiRerManagerController::hideLeftOfSeparator() {}
void DodiRerManagerController::showAllIcons() {}
void DodiRerManagerController::toggleTuckFromHotKey() {}
void DodiRerManagerController::revalidateCollapse() {}
void DodiRerManagerController::reapplyHideUnhiddenByRefusal(const std::string&) {}
void DodiRerManagerController::emitNotice(const HideNotice&) {}
bool DodiRerManagerController::hideArmed() { return false; }
bool DodiRerManagerController::packedWanted() { return false; }
