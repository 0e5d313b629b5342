#pragma once

#include "platform/WeakRef.h"
#include "platform/Window.h"

class ClipboardPanelController;

// The clipboard panel's window: it takes the keyboard but never becomes main, and turns the
// Command keys of the list (Return, Delete, 1 to 9) into the controller's actions.
class ClipboardPanel : public platform::Panel {
 public:
  ClipboardPanel(const platform::Rect& contentRect, unsigned styleMask) : Panel(contentRect, styleMask) {}

  platform::WeakRef<ClipboardPanelController> controllerRef;

  bool canBecomeKey() const override { return true; }
  bool canBecomeMain() const override { return false; }
  bool performKeyEquivalent(const platform::Event& event) override;
  void cancelOperation() override;
};
