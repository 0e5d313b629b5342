#pragma once

#include "platform/Color.h"
#include "platform/Image.h"

#include <cstdlib>
#include <functional>

namespace testsupport {

// The colour of a picture's most opaque pixel among those `counts` accepts, straightened; clear
// when there is none. A flat-coloured glyph's ink, whatever the edge smoothing.
inline platform::Color inkOf(const platform::Image& image,
                             const std::function<bool(platform::Pixel)>& counts = [](platform::Pixel) { return true; }) {
  platform::Pixel best{};
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const platform::Pixel p = image.pixel(x, y);
      if (p.a > best.a && counts(p)) best = p;
    }
  }
  if (best.a == 0) return platform::Color::clear();
  const double a = best.a;
  return platform::Color{best.r / a, best.g / a, best.b / a, 1};
}

// Within `steps` of 255 on each of red, green and blue.
inline bool sameInk(platform::Color a, platform::Color b, double steps = 3) {
  const double most = steps / 255;
  return std::abs(a.red - b.red) <= most && std::abs(a.green - b.green) <= most && std::abs(a.blue - b.blue) <= most;
}

}  // namespace testsupport
