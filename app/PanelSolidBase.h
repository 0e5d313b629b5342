#pragma once

#include "platform/View.h"

// The solid backing every frosted panel and popover puts behind its content: the text
// background colour at 0.85 alpha, following light and dark mode. Clicks pass through it.
class PanelSolidBase : public platform::View {
 public:
  // Layer-backed, and following its superview's width and height.
  explicit PanelSolidBase(const platform::Rect& frame);

  platform::View* hitTest(platform::Point) override { return nullptr; }

 protected:
  bool wantsUpdateLayer() const override { return true; }
  void updateLayer() override;
  void viewDidChangeEffectiveAppearance() override { setNeedsDisplay(); }
};
