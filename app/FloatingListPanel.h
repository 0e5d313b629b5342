#pragma once

#include "platform/QuickLookPanel.h"
#include "platform/WeakRef.h"
#include "platform/Window.h"

class FloatingListPanelController;

// The floating list panels' window: it takes the keyboard but never becomes main, and offers
// key equivalents to its controller first.
class FloatingListPanel : public platform::Panel, public platform::PreviewPanelController {
 public:
  FloatingListPanel(const platform::Rect& contentRect, unsigned styleMask) : Panel(contentRect, styleMask) {}

  platform::WeakRef<FloatingListPanelController> controllerRef;

  bool canBecomeKey() const override { return true; }
  bool canBecomeMain() const override { return false; }
  bool performKeyEquivalent(const platform::Event& event) override;

  // Quick Look control goes to the controller while it lives.
  bool acceptsPreviewPanelControl(platform::QuickLookPanel& panel) override;
  void beginPreviewPanelControl(platform::QuickLookPanel& panel) override;
  void endPreviewPanelControl(platform::QuickLookPanel& panel) override;
};
