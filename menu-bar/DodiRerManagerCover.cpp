/*
 * Builds the cover controller on first demand; later calls reuse it while cover stays set.
 */
#include "menu-bar/DodiRerManagerController.h"

#include "menu-bar/DodiRerCoverController.h"

DodiRerCoverController& DodiRerManagerController::ensureCover() {
  if (!cover) cover = std::make_unique<DodiRerCoverController>();
  return *cover;
}
void DodiRerManagerController::coverClicked() {}
