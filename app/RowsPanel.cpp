/*
 * Offers a key equivalent to the controller while it lives, then to the base panel.
 */
#include "app/RowsPanel.h"

#include "app/RowsPanelController.h"

bool RowsPanel::performKeyEquivalent(const platform::Event& event) {
  if (RowsPanelController* controller = controllerRef.get(); controller && controller->handleKey(event)) return true;
  return Panel::performKeyEquivalent(event);
}
