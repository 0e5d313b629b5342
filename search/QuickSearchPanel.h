#pragma once

#include "platform/WeakRef.h"
#include "platform/Window.h"

class QuickSearchPanelController;

// The quick search window: it takes the keyboard but never becomes main, and hands the keys of
// the list to its controller before the standard handling.
class QuickSearchPanel : public platform::Panel {
 public:
  QuickSearchPanel(const platform::Rect& contentRect, unsigned styleMask) : Panel(contentRect, styleMask) {}

  platform::WeakRef<QuickSearchPanelController> controllerRef;

  bool canBecomeKey() const override { return true; }
  bool canBecomeMain() const override { return false; }
  bool performKeyEquivalent(const platform::Event& event) override;
};
