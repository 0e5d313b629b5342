#include "platform/ColorWell.h"

#include "platform/Appearance.h"
#include "platform/Canvas.h"
#include "platform/ColorPanel.h"

#include <cstdio>

namespace platform {

void ColorWell::takeColorFromPanel(Color color) {
  if (!enabled_) return;
  color_ = color;
  if (action_) action_();
}

void ColorWell::setEnabled(bool enabled) {
  enabled_ = enabled;
  if (!enabled && ColorPanel::sharedExists()) ColorPanel::shared().deactivate(*this);
  setNeedsDisplay();
}

bool ColorWell::isActive() const { return ColorPanel::sharedExists() && ColorPanel::shared().activeWell() == this; }

void ColorWell::mouseDown(const Event&) {
  if (!enabled_) return;
  if (isActive()) {
    ColorPanel::shared().deactivate(*this);
  } else {
    ColorPanel::shared().activate(*this);
  }
}

std::string ColorWell::describe() const {
  char hex[16];
  const auto byte = [](double c) { return static_cast<int>(c < 0 ? 0 : c > 1 ? 255 : c * 255 + 0.5); };
  const Color shown = color();
  std::snprintf(hex, sizeof hex, "#%02X%02X%02X", byte(shown.red), byte(shown.green), byte(shown.blue));
  return View::describe() + " colour well " + hex + (enabled_ ? "" : " disabled") + (isActive() ? " active" : "");
}

void ColorWell::draw(Canvas& canvas) {
  const Rect box = bounds();
  const AppearanceName appearance = effectiveAppearance();
  canvas.fillRoundedRect(box, 5, Appearance::resolve(NamedColor::control, appearance));
  // The active well wears the accent ring, as the system draws it.
  canvas.strokeRoundedRect(box, 5,
                           isActive() ? Appearance::resolve(NamedColor::controlAccent, appearance)
                                      : Appearance::resolve(NamedColor::separator, appearance),
                           isActive() ? 2 : 1);
  const Rect swatch = Rect::make(box.origin.x + 4, box.origin.y + 4, box.size.width - 8, box.size.height - 8);
  Color shown = color_.resolve(appearance);
  shown.alpha = enabled_ ? 1 : 0.5;
  canvas.fillRoundedRect(swatch, 3, shown);
}

}  // namespace platform
