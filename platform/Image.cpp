#include "platform/Image.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace platform {

Image::Image(int width, int height, double scale, ColorSpace colorSpace)
    : width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      scale_(std::isfinite(scale) && scale > 0 ? scale : 1),
      colorSpace_(colorSpace),
      bytes_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 4, 0) {}

Pixel Image::pixel(int x, int y) const {
  if (!contains(x, y)) return Pixel{};
  const std::uint8_t* p = row(y) + static_cast<std::size_t>(x) * 4;
  return Pixel{p[0], p[1], p[2], p[3]};
}

void Image::setPixel(int x, int y, Pixel pixel) {
  if (!contains(x, y)) return;
  std::uint8_t* p = mutableRow(y) + static_cast<std::size_t>(x) * 4;
  p[0] = pixel.b;
  p[1] = pixel.g;
  p[2] = pixel.r;
  p[3] = pixel.a;
}

void Image::fill(Pixel pixel) {
  for (int y = 0; y < height_; ++y) {
    for (int x = 0; x < width_; ++x) setPixel(x, y, pixel);
  }
}

std::shared_ptr<Image> Image::cropped(int x, int y, int width, int height) const {
  const int x0 = std::clamp(x, 0, width_);
  const int y0 = std::clamp(y, 0, height_);
  const int x1 = static_cast<int>(std::clamp<long long>(static_cast<long long>(x) + std::max(width, 0), x0, width_));
  const int y1 = static_cast<int>(std::clamp<long long>(static_cast<long long>(y) + std::max(height, 0), y0, height_));
  auto out = make(x1 - x0, y1 - y0, scale_, colorSpace_);
  for (int row = y0; row < y1; ++row) {
    std::memcpy(out->mutableRow(row - y0), this->row(row) + static_cast<std::size_t>(x0) * 4, out->bytesPerRow());
  }
  return out;
}

Pixel Image::premultiplied(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
  auto times = [a](std::uint8_t c) { return static_cast<std::uint8_t>((c * a + 127) / 255); };
  return Pixel{times(b), times(g), times(r), a};
}

}  // namespace platform
