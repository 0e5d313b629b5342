#pragma once

#include "platform/WeakRef.h"
#include "platform/Window.h"

class LauncherPanelController;

// The launcher panels' window: it takes the keyboard but never becomes main, and offers key
// equivalents to its controller first.
class LauncherPanel : public platform::Panel {
 public:
  LauncherPanel(const platform::Rect& contentRect, unsigned styleMask) : Panel(contentRect, styleMask) {}

  platform::WeakRef<LauncherPanelController> controllerRef;

  bool canBecomeKey() const override { return true; }
  bool canBecomeMain() const override { return false; }
  bool performKeyEquivalent(const platform::Event& event) override;
};
