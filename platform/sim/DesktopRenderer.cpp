#include "platform/sim/DesktopRenderer.h"

#include "platform/Canvas.h"
#include "platform/sim/Desktop.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace sim {
namespace {

constexpr double kLargestPixelSide = 16384;

// A quiet vertical blend, so a snapshot shows where the bar ends.
constexpr platform::Color kWallpaperTop = platform::Color::rgb(52, 84, 140);
constexpr platform::Color kWallpaperBottom = platform::Color::rgb(26, 120, 132);
constexpr platform::Color kBarTint = platform::Color::rgb(236, 236, 236, 0.82);
constexpr platform::Color kBarEdge = platform::Color::black(0.18);

std::uint8_t channel(double from, double to, double t) {
  return static_cast<std::uint8_t>(std::lround((from + (to - from) * t) * 255.0));
}

void paintWallpaper(platform::Image& image) {
  for (int y = 0; y < image.height(); ++y) {
    const double t = image.height() > 1 ? static_cast<double>(y) / (image.height() - 1) : 0;
    const platform::Pixel pixel{channel(kWallpaperTop.blue, kWallpaperBottom.blue, t),
                                channel(kWallpaperTop.green, kWallpaperBottom.green, t),
                                channel(kWallpaperTop.red, kWallpaperBottom.red, t), 255};
    std::uint8_t* row = image.mutableRow(y);
    for (int x = 0; x < image.width(); ++x) std::memcpy(row + 4 * static_cast<std::size_t>(x), &pixel, 4);
  }
}

}  // namespace

platform::ImageRef DesktopRenderer::render(const Display& display) {
  const double scale = std::isfinite(display.scale) && display.scale > 0 ? display.scale : 1;
  const double width = std::round(display.frame.width() * scale);
  const double height = std::round(display.frame.height() * scale);
  if (!(width >= 1 && height >= 1) || width > kLargestPixelSide || height > kLargestPixelSide) return nullptr;

  auto image = platform::Image::make(static_cast<int>(width), static_cast<int>(height), scale);
  paintWallpaper(*image);
  platform::Canvas canvas(image);
  const double barHeight = std::isfinite(display.barHeight) ? std::max(display.barHeight, 0.0) : 0;
  if (barHeight > 0) {
    canvas.fillRect(platform::Rect::make(0, 0, display.frame.width(), barHeight), kBarTint);
    const double edge = 1 / scale;
    canvas.fillRect(platform::Rect::make(0, barHeight - edge, display.frame.width(), edge), kBarEdge);
  }
  return canvas.finish();
}

}  // namespace sim
