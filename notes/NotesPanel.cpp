/*
 * Offers a key equivalent to the controller while it is alive, and to the base panel only when
 * unclaimed.
 */
#include "notes/NotesPanel.h"

#include "notes/NotesPanelController.h"
#include "platform/Event.h"

bool NotesPanel::performKeyEquivalent(const platform::Event& event) {
  if (NotesPanelController* controller = controllerRef.get();
      controller && controller->handleNavKey(event.keyCode, event.modifierFlags, event.characters)) {
    return true;
  }
  return Panel::performKeyEquivalent(event);
}
