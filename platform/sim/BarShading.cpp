/*
 * Darkens the bar pixels of a picture that is already rendered. For each bar layout, shade()
 * settles whether the desktop is revealed and whether this display's bar is a dark, inactive one
 * that darkens, maps the bar's part of the picture to pixels and rewrites red, green and blue in
 * place. Alpha stays as it was, and bars with neither effect are skipped.
 */
#include "platform/sim/BarShading.h"

#include "platform/Screen.h"
#include "platform/sim/Desktop.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace sim {
namespace BarShading {

namespace {

constexpr int kRevealLayer = 18;
constexpr double kRevealMinSide = 200;
constexpr double kRevealedLight = 0.75;
constexpr double kDimmedLight = 0.57;

double linear(double encoded) {
  return encoded <= 0.04045 ? encoded / 12.92 : std::pow((encoded + 0.055) / 1.055, 2.4);
}
double encoded(double light) { return light <= 0.0031308 ? light * 12.92 : 1.055 * std::pow(light, 1 / 2.4) - 0.055; }

// Built once, on first use, so that shading a pixel takes a lookup and no pow(). The scaling is
// done on linear light: 255 is full light, 0.57 of it encodes to about 0.78, and the entry becomes
// 199.
const std::array<std::uint8_t, 256>& dimmedLevels() {
  static const auto levels = [] {
    std::array<std::uint8_t, 256> out{};
    for (int v = 0; v < 256; ++v) {
      out[static_cast<std::size_t>(v)] =
          static_cast<std::uint8_t>(std::clamp(std::lround(encoded(kDimmedLight * linear(v / 255.0)) * 255), 0L, 255L));
    }
    return out;
  }();
  return levels;
}

bool isDarkBar(Desktop& desktop, const Display& display) {
  switch (display.look.tone) {
    case BarTone::light:
      return false;
    case BarTone::dark:
      return true;
    case BarTone::followSystem:
      return desktop.ui().darkMode;
  }
  return false;
}

// Whether the window server draws this display's bar as the inactive one.
bool inactive(Desktop& desktop, const Display& display) {
  if (display.look.dimmed) return true;
  if (desktop.displays().size() < 2) return false;
  const auto& reported = desktop.bar().skyLight().reportedIdentifier;
  // A reported identifier outranks the desktop's own active display; without one the display
  // numbers decide.
  if (reported) return display.uuid != *reported;
  return display.number != desktop.bar().activeDisplay(desktop);
}

}  // namespace

bool desktopRevealed(Desktop& desktop) {
  return std::ranges::any_of(desktop.windows(), [](const SimWindow& window) {
    return window.onScreen && window.ownerName == "WindowManager" && window.layer == kRevealLayer &&
           window.bounds.width() >= kRevealMinSide && window.bounds.height() >= kRevealMinSide;
  });
}

void shade(Desktop& desktop, platform::Image& image, const platform::Rect& global, double scale) {
  const bool revealed = desktopRevealed(desktop);
  const auto& displays = desktop.displays();
  for (const BarLayout& layout : desktop.bar().layouts(desktop)) {
    if (layout.displayIndex >= displays.size()) continue;
    const Display& display = displays[layout.displayIndex];
    const bool darkens =
        display.look.dimmedDarkens && !display.look.black && isDarkBar(desktop, display) && inactive(desktop, display);
    if (!revealed && !darkens) continue;
    const platform::Rect part = layout.bar.intersection(global);
    if (part.isEmpty()) continue;
    // Both edges are rounded alike and clamped to the picture, so the half-open loops below stay
    // inside it.
    const auto px = [&](double v, double origin, int limit) {
      return std::clamp(static_cast<int>(std::lround((v - origin) * scale)), 0, limit);
    };
    const int x0 = px(part.minX(), global.minX(), image.width());
    const int x1 = px(part.maxX(), global.minX(), image.width());
    const int y0 = px(part.minY(), global.minY(), image.height());
    const int y1 = px(part.maxY(), global.minY(), image.height());
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x) {
        platform::Pixel p = image.pixel(x, y);
        for (std::uint8_t* c : {&p.r, &p.g, &p.b}) {
          // Dimming comes before the reveal, and the two combine: 255 goes to 199 and then to 149.
          if (darkens) *c = dimmedLevels()[*c];
          if (revealed) *c = static_cast<std::uint8_t>(std::lround(*c * kRevealedLight));
        }
        image.setPixel(x, y, p);
      }
    }
  }
}

}  // namespace BarShading
}  // namespace sim
