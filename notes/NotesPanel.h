#pragma once

#include "platform/WeakRef.h"
#include "platform/Window.h"

class NotesPanelController;

// The notes keyboard panel's window: it takes the keyboard but never becomes main, and offers
// key equivalents to its controller first.
class NotesPanel : public platform::Panel {
 public:
  NotesPanel(const platform::Rect& contentRect, unsigned styleMask) : Panel(contentRect, styleMask) {}

  platform::WeakRef<NotesPanelController> controllerRef;

  bool canBecomeKey() const override { return true; }
  bool canBecomeMain() const override { return false; }
  bool performKeyEquivalent(const platform::Event& event) override;
};
