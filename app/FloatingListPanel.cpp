/*
 * Passes key equivalents and Quick Look control to the controller that controllerRef holds weakly.
 * Once that controller is gone, keys fall through to the base panel, preview control is declined
 * and the begin and end calls do nothing.
 */
#include "app/FloatingListPanel.h"

#include "app/FloatingListPanelController.h"

bool FloatingListPanel::performKeyEquivalent(const platform::Event& event) {
  // A key the controller consumes stops here, so the base panel never acts on it too.
  if (FloatingListPanelController* controller = controllerRef.get();
      controller && controller->handleNavKey(event.keyCode, event.modifierFlags, event.charactersIgnoringModifiers)) {
    return true;
  }
  return Panel::performKeyEquivalent(event);
}

bool FloatingListPanel::acceptsPreviewPanelControl(platform::QuickLookPanel&) {
  FloatingListPanelController* controller = controllerRef.get();
  return controller && controller->acceptsPreviewPanelControl();
}

void FloatingListPanel::beginPreviewPanelControl(platform::QuickLookPanel& panel) {
  if (FloatingListPanelController* controller = controllerRef.get()) controller->beginPreviewPanelControl(panel);
}

void FloatingListPanel::endPreviewPanelControl(platform::QuickLookPanel& panel) {
  if (FloatingListPanelController* controller = controllerRef.get()) controller->endPreviewPanelControl(panel);
}
