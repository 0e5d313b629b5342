#include "platform/ProgressIndicator.h"

#include "platform/Appearance.h"
#include "platform/Canvas.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>
#include <numbers>

namespace platform {

ProgressIndicator::ProgressIndicator(ProgressIndicatorStyle style) : style_(style) {
  if (style_ == ProgressIndicatorStyle::spinning) displayedWhenStopped_ = false;
  setFrameSize(intrinsicContentSize());
}

void ProgressIndicator::setStyle(ProgressIndicatorStyle style) {
  style_ = style;
  setNeedsDisplay();
}

void ProgressIndicator::setIndeterminate(bool indeterminate) {
  indeterminate_ = indeterminate;
  setNeedsDisplay();
}

void ProgressIndicator::setRange(double minValue, double maxValue) {
  minValue_ = minValue;
  maxValue_ = maxValue;
  setNeedsDisplay();
}

void ProgressIndicator::setDoubleValue(double value) {
  value_ = value;
  setNeedsDisplay();
}

void ProgressIndicator::setControlSize(ControlSize size) {
  controlSize_ = size;
  setNeedsDisplay();
}

void ProgressIndicator::setDisplayedWhenStopped(bool displayed) {
  displayedWhenStopped_ = displayed;
  setNeedsDisplay();
}

void ProgressIndicator::startAnimation() {
  animating_ = true;
  setNeedsDisplay();
}

void ProgressIndicator::stopAnimation() {
  animating_ = false;
  setNeedsDisplay();
}

double ProgressIndicator::fraction() const {
  if (!(maxValue_ > minValue_) || !std::isfinite(value_)) return 0;
  return std::clamp((value_ - minValue_) / (maxValue_ - minValue_), 0.0, 1.0);
}

Size ProgressIndicator::intrinsicContentSize() const {
  const double side = controlSize_ == ControlSize::regular ? 32 : controlSize_ == ControlSize::small ? 16 : 10;
  if (style_ == ProgressIndicatorStyle::spinning) return Size{side, side};
  const double height = controlSize_ == ControlSize::regular ? 20 : controlSize_ == ControlSize::small ? 12 : 10;
  return Size{kNoIntrinsicMetric, height};
}

std::string ProgressIndicator::describe() const {
  if (style_ == ProgressIndicatorStyle::spinning) return View::describe() + (animating_ ? " spinning" : " stopped");
  if (indeterminate_) return View::describe() + " indeterminate";
  return View::describe() + fmt::format(" {:.2f}", fraction());
}

void ProgressIndicator::draw(Canvas& canvas) {
  auto fromTop = canvas.save();
  canvas.runDown(frame().height());
  const double w = frame().width();
  const double h = frame().height();
  if (!(w > 0) || !(h > 0)) return;
  const Color accent = Appearance::resolve(NamedColor::controlAccent, effectiveAppearance());
  const Color track = Appearance::resolve(NamedColor::separator, effectiveAppearance());
  if (style_ == ProgressIndicatorStyle::spinning) {
    if (!animating_ && !displayedWhenStopped_) return;
    // Twelve spokes round the centre, drawn as small dots.
    const double side = std::min(w, h);
    const double radius = side * 0.38;
    const double dot = std::max(1.5, side * 0.12);
    for (int spoke = 0; spoke < 12; ++spoke) {
      const double angle = spoke * std::numbers::pi / 6;
      const double x = w / 2 + radius * std::cos(angle);
      const double y = h / 2 + radius * std::sin(angle);
      canvas.fillOval(Rect::make(x - dot / 2, y - dot / 2, dot, dot), track);
    }
    return;
  }
  const double barHeight = std::min(h, controlSize_ == ControlSize::regular ? 6.0 : 4.0);
  const Rect bar = Rect::make(0, (h - barHeight) / 2, w, barHeight);
  canvas.fillRoundedRect(bar, barHeight / 2, track);
  const double share = indeterminate_ ? 0.3 : fraction();
  if (share > 0) canvas.fillRoundedRect(Rect::make(0, bar.minY(), w * share, barHeight), barHeight / 2, accent);
}

}  // namespace platform
