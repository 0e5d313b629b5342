#include "launchers/LauncherPanel.h"

#include "launchers/LauncherPanelController.h"

bool LauncherPanel::performKeyEquivalent(const platform::Event& event) {
  if (LauncherPanelController* controller = controllerRef.get();
      controller && controller->handleNavKey(event.keyCode, event.modifierFlags, event.characters)) {
    return true;
  }
  return Panel::performKeyEquivalent(event);
}
