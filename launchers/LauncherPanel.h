#pragma once

#include "platform/WeakRef.h"
#include "platform/QuickLookPanel.h"
#include "platform/Window.h"

class LauncherPanelController;

// The launcher panels' window: it takes the keyboard but never becomes main, and offers key
// equivalents to its controller first.
class LauncherPanel : public platform::Panel, public platform::PreviewPanelController {
 public:
  LauncherPanel(const platform::Rect& contentRect, unsigned styleMask) : Panel(contentRect, styleMask) {}

  platform::WeakRef<LauncherPanelController> controllerRef;

  bool canBecomeKey() const override { return true; }
  bool canBecomeMain() const override { return false; }
  bool performKeyEquivalent(const platform::Event& event) override;

  // Quick Look control goes to the controller while it lives.
  bool acceptsPreviewPanelControl(platform::QuickLookPanel& panel) override;
  void beginPreviewPanelControl(platform::QuickLookPanel& panel) override;
  void endPreviewPanelControl(platform::QuickLookPanel& panel) override;
};
