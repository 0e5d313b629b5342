#pragma once

#include "platform/WeakRef.h"
#include "platform/Window.h"

class RowsPanelController;

// The rows panel's window: it may take the keyboard but never becomes the main window, and
// hands key equivalents to its controller.
class RowsPanel : public platform::Panel {
 public:
  RowsPanel(const platform::Rect& contentRect, unsigned styleMask) : Panel(contentRect, styleMask) {}

  platform::WeakRef<RowsPanelController> controllerRef;

  bool canBecomeKey() const override { return true; }
  bool canBecomeMain() const override { return false; }
  bool performKeyEquivalent(const platform::Event& event) override;
};
