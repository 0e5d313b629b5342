#pragma once

#include "platform/Image.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace testsupport {

// Two pictures look the same: equal pixel sizes, and every pixel within `tolerance` (0-255)
// on each channel, except for at most `allowedOff` of them (edge smoothing differs between
// two ways of drawing one shape). The first differing pixel is named on failure.
inline ::testing::AssertionResult visuallyEquals(const platform::Image& actual, const platform::Image& expected,
                                                 int tolerance = 40, double allowedOff = 0.01) {
  if (actual.width() != expected.width() || actual.height() != expected.height()) {
    return ::testing::AssertionFailure() << "size " << actual.width() << "x" << actual.height() << " against "
                                         << expected.width() << "x" << expected.height();
  }
  int off = 0;
  std::string first;
  for (int y = 0; y < actual.height(); ++y) {
    for (int x = 0; x < actual.width(); ++x) {
      const platform::Pixel a = actual.pixel(x, y);
      const platform::Pixel e = expected.pixel(x, y);
      const int worst = std::max({std::abs(a.r - e.r), std::abs(a.g - e.g), std::abs(a.b - e.b), std::abs(a.a - e.a)});
      if (worst <= tolerance) continue;
      if (off++ == 0) {
        first = "(" + std::to_string(x) + "," + std::to_string(y) + ") rgba " + std::to_string(a.r) + "," +
                std::to_string(a.g) + "," + std::to_string(a.b) + "," + std::to_string(a.a) + " against " +
                std::to_string(e.r) + "," + std::to_string(e.g) + "," + std::to_string(e.b) + "," + std::to_string(e.a);
      }
    }
  }
  const double share = actual.width() * actual.height() > 0 ? double(off) / (actual.width() * actual.height()) : 0;
  if (share <= allowedOff) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << off << " pixels differ, first at " << first;
}

}  // namespace testsupport
