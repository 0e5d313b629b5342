#include "menu-bar/DodiRerHubController.h"

#include "app/StatusIconGlyph.h"
#include "app/StatusItemPositions.h"
#include "platform/Menu.h"
#include "platform/StatusButton.h"
#include "platform/StatusItem.h"

DodiRerHubController::DodiRerHubController() {
  statusItem = platform::StatusBar::system().statusItem(platform::StatusItem::kVariableLength);
  statusItem->setAutosaveName(StatusItemPositions::liveName("Tarnfold.hub"));
  if (auto* button = statusItem->button()) {
    button->setImage(StatusIconGlyph::hubIcon(16));
    button->setAction([this](const platform::Event&) {
      if (onButtonClick) onButtonClick();
    });
  }
}

DodiRerHubController::~DodiRerHubController() {
  if (statusItem) platform::StatusBar::system().removeStatusItem(*statusItem);
}
