#include "launchers/LauncherPanel.h"

#include "launchers/LauncherPanelController.h"

bool LauncherPanel::performKeyEquivalent(const platform::Event& event) {
  if (LauncherPanelController* controller = controllerRef.get();
      controller && controller->handleNavKey(event.keyCode, event.modifierFlags, event.characters)) {
    return true;
  }
  return Panel::performKeyEquivalent(event);
}

bool LauncherPanel::acceptsPreviewPanelControl(platform::QuickLookPanel&) {
  LauncherPanelController* controller = controllerRef.get();
  return controller && controller->acceptsPreviewPanelControl();
}

void LauncherPanel::beginPreviewPanelControl(platform::QuickLookPanel& panel) {
  if (LauncherPanelController* controller = controllerRef.get()) controller->beginPreviewPanelControl(panel);
}

void LauncherPanel::endPreviewPanelControl(platform::QuickLookPanel& panel) {
  if (LauncherPanelController* controller = controllerRef.get()) controller->endPreviewPanelControl(panel);
}
