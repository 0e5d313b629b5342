#include "platform/VisualEffectView.h"

#include "platform/Canvas.h"

#include <algorithm>

namespace platform {
namespace {

Color tint(VisualMaterial material, bool dark) {
  switch (material) {
    case VisualMaterial::toolTip:
      return dark ? Color::rgb(52, 52, 52, 0.96) : Color::rgb(250, 250, 250, 0.96);
    case VisualMaterial::hudWindow:
      return Color::rgb(30, 30, 30, 0.85);
    case VisualMaterial::popover:
    case VisualMaterial::menu:
      return dark ? Color::rgb(44, 44, 46, 0.92) : Color::rgb(242, 242, 242, 0.92);
    default:
      return dark ? Color::rgb(50, 50, 50, 0.95) : Color::rgb(236, 236, 236, 0.95);
  }
}

}  // namespace

double VisualEffectView::maskCornerRadius() const {
  if (!mask_) return 0;
  // Cap insets at least as large as the radius keep the corners whole at any size.
  return std::min(mask_->radius, mask_->capInset);
}

void VisualEffectView::draw(Canvas& canvas) {
  auto fromTop = canvas.save();
  canvas.runDown(frame().height());
  const bool dark = Appearance::isDark(effectiveAppearance());
  const Rect whole = Rect::make(0, 0, frame().width(), frame().height());
  const double radius = std::max(maskCornerRadius(), wantsLayer() ? layer().cornerRadius : 0.0);
  canvas.fillRoundedRect(whole, radius, tint(material_, dark));
}

std::string VisualEffectView::describe() const {
  static constexpr const char* kNames[] = {"popover", "menu", "toolTip", "hudWindow", "sidebar", "windowBackground", "sheet"};
  std::string out = View::describe() + " material=" + kNames[static_cast<int>(material_)];
  if (mask_) out += " rounded=" + std::to_string(static_cast<int>(mask_->radius));
  return out;
}

}  // namespace platform
