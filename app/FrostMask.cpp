/*
 * Draws a square, corner-rounded mask picture just large enough for its four corners, and
 * describes it to frosted views by its width and corner inset.
 */
#include "app/FrostMask.h"

#include "platform/Canvas.h"

#include <algorithm>
#include <cmath>

platform::VisualEffectView::RoundedMask FrostMask::Image::roundedMask() const {
  return platform::VisualEffectView::RoundedMask{size.width, capInset, capInset};
}

FrostMask::Image FrostMask::image(double radius, double scale) {
  const double r = std::isfinite(radius) ? std::clamp(radius, 0.0, 4096.0) : 0;
  // Two corners plus one point between them: radius 12 gives a side of 25 points, and 50 pixels at
  // scale 2. The rounding up below keeps a fractional size from losing its last pixel.
  const double side = 2 * r + 1;
  const double s = std::isfinite(scale) && scale > 0 ? scale : 2;
  const int pixels = static_cast<int>(std::ceil(side * s));
  platform::Canvas canvas(pixels, pixels, s);
  canvas.fillRoundedRect(platform::Rect::make(0, 0, side, side), r, platform::Color::black());
  return Image{canvas.finish(), platform::Size{side, side}, r, ResizingMode::tile};
}
