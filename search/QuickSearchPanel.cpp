/*
 * Offers key-down equivalents to the controller first and falls back to the standard panel
 * handling when it declines or is already gone.
 */
#include "search/QuickSearchPanel.h"

#include "platform/Event.h"
#include "search/QuickSearchPanelController.h"

bool QuickSearchPanel::performKeyEquivalent(const platform::Event& event) {
  QuickSearchPanelController* controller = controllerRef.get();
  if (controller && event.type == platform::EventType::keyDown &&
      controller->handleNavKey(event.keyCode, event.modifierFlags, event.charactersIgnoringModifiers)) {
    return true;
  }
  return Panel::performKeyEquivalent(event);
}
