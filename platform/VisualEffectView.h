#pragma once

#include "platform/View.h"

namespace platform {

enum class VisualMaterial { popover, menu, toolTip, hudWindow, sidebar, windowBackground, sheet };
enum class BlendingMode { behindWindow, withinWindow };
enum class VisualEffectState { followsWindowActiveState, active, inactive };

// The frosted background of panels and popovers. There is no blur here: it paints its
// material's tint, and a mask picture (a rounded rectangle stretched by cap insets) rounds it
// and everything inside it.
class VisualEffectView : public View {
 public:
  VisualEffectView() = default;
  explicit VisualEffectView(const Rect& frame) : View(frame) {}

  VisualMaterial material() const { return material_; }
  void setMaterial(VisualMaterial material) { material_ = material; }
  BlendingMode blendingMode() const { return blending_; }
  void setBlendingMode(BlendingMode mode) { blending_ = mode; }
  VisualEffectState state() const { return state_; }
  void setState(VisualEffectState state) { state_ = state; }

  // The mask: a picture of `pictureSide` points square holding a rounded rectangle of
  // `radius`, with cap insets of `capInset` so the corners keep their radius at any size.
  struct RoundedMask {
    double pictureSide = 0;
    double radius = 0;
    double capInset = 0;
  };
  const std::optional<RoundedMask>& maskImage() const { return mask_; }
  void setMaskImage(std::optional<RoundedMask> mask) { mask_ = mask; }

  std::string describe() const override;

 protected:
  void draw(Canvas& canvas) override;
  double maskCornerRadius() const override;

 private:
  VisualMaterial material_ = VisualMaterial::windowBackground;
  BlendingMode blending_ = BlendingMode::behindWindow;
  VisualEffectState state_ = VisualEffectState::followsWindowActiveState;
  std::optional<RoundedMask> mask_;
};

}  // namespace platform
