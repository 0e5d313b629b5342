// Which of our status items stand by themselves, and the hub.

#include "app/launch/AppDelegate.h"

#include "app/RowsPanelController.h"
#include "menu-bar/DodiRerManagerController.h"
#include "platform/StatusButton.h"
#include "platform/StatusItem.h"

void AppDelegate::applyDodiRerPlacement() {
  neighbourCallsForTesting.push_back("applyDodiRerPlacement");
  // The sweep steps back while our icons change places, or it would push them into the pile.
  if (dodiRerManager) dodiRerManager->ownIconsWillMove();
  // The hub shows while at least one feature is folded into it.
  if (!hubEntries.empty() && !dodiRerHub) {
    restoreSlot("Tarnfold.hub");
    dodiRerHub = std::make_unique<DodiRerHubController>();
    dodiRerHub->onButtonClick = weakly([](AppDelegate& self) {
      if (platform::StatusButton* anchor = self.hubAnchor()) togglePanel(self.rowsPanel(), anchor, std::nullopt);
    });
  } else if (hubEntries.empty() && dodiRerHub) {
    captureSlot("Tarnfold.hub");
    if (rowsPanel_ && rowsPanel_->shown) rowsPanel_->close(false);
    dodiRerHub.reset();
  }
}

HubPlacementStatus AppDelegate::hubPlacementStatus() const {
  // Without the manager's separator there is nothing to read against.
  return HubPlacementStatus{};
}

void AppDelegate::ensureHubRightOfNotch(int) {}
