#include "settings/ClosureColorWell.h"

#include "platform/Canvas.h"

ClosureColorWell::ClosureColorWell(std::function<void(platform::Color)> onChange) : onChange_(std::move(onChange)) {}

void ClosureColorWell::pickColor(platform::Color color) {
  color_ = color;
  colorChanged();
}

void ClosureColorWell::colorChanged() {
  if (onChange_) onChange_(color_);
}

void ClosureColorWell::draw(platform::Canvas& canvas) {
  const platform::Rect box = canvasRect(bounds());
  canvas.fillRoundedRect(box, 4, color_);
  canvas.strokeRoundedRect(box, 4, platform::Color::black(0.2), 1);
}
