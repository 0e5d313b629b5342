#pragma once

#include "platform/Geometry.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace platform {

enum class ColorSpace { none, sRGB, displayP3 };

// One pixel as stored: blue, green, red, alpha, with the colours premultiplied by alpha.
struct Pixel {
  std::uint8_t b = 0;
  std::uint8_t g = 0;
  std::uint8_t r = 0;
  std::uint8_t a = 0;
  friend bool operator==(const Pixel&, const Pixel&) = default;
};

// Laid out exactly as stored, so a row can be filled by copying pixels.
static_assert(sizeof(Pixel) == 4);

// A rectangle of whole pixels, top-left origin; a width or height below one holds nothing.
struct PixelRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

// How `Image::blit` puts pixels down: replacing them, or premultiplied source-over
// (each channel becomes s + (d * (255 - s.alpha) + 127) / 255).
enum class BlitMode { copy, sourceOver };

class Image;
class ImageDrawing;
// Pictures are shared and never change once handed out, so the pointer is their identity.
using ImageRef = std::shared_ptr<const Image>;

// An 8-bit BGRA picture, premultiplied, rows top-first and tightly packed (4 bytes a pixel,
// which is also cairo's ARGB32 layout on a little-endian machine). `scale` is pixels per point.
class Image {
 public:
  // A fully transparent picture. Sizes below zero count as zero.
  Image(int width, int height, double scale = 1, ColorSpace colorSpace = ColorSpace::sRGB);
  Image(const Image& other);
  Image& operator=(const Image& other);
  Image(Image&&) noexcept = default;
  Image& operator=(Image&&) noexcept = default;
  // Large pixel stores go back on a small shelf for the next picture of about their size.
  ~Image();

  static std::shared_ptr<Image> make(int width, int height, double scale = 1, ColorSpace colorSpace = ColorSpace::sRGB) {
    return std::make_shared<Image>(width, height, scale, colorSpace);
  }

  int width() const { return width_; }
  int height() const { return height_; }
  double scale() const { return scale_; }
  ColorSpace colorSpace() const { return colorSpace_; }
  // The size in points.
  Size size() const { return drawing_ ? drawnSize() : Size{width_ / scale_, height_ / scale_}; }
  bool isEmpty() const { return width_ == 0 || height_ == 0; }
  std::size_t bytesPerRow() const { return static_cast<std::size_t>(width_) * 4; }

  const std::uint8_t* data() const { return drawing_ ? drawnPixels() : bytes_.data(); }
  std::uint8_t* mutableData() { return bytes_.data(); }
  const std::uint8_t* row(int y) const { return data() + static_cast<std::size_t>(y) * bytesPerRow(); }
  std::uint8_t* mutableRow(int y) { return bytes_.data() + static_cast<std::size_t>(y) * bytesPerRow(); }

  bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }
  // Outside the picture reads as transparent and writes are dropped.
  Pixel pixel(int x, int y) const;
  void setPixel(int x, int y, Pixel pixel);
  void fill(Pixel pixel);
  // Fills the rectangle, clipped to the picture, with one pixel.
  void fill(const PixelRect& rect, Pixel pixel);
  // Puts the `from` rectangle of `source` down with its top-left at (toX, toY), row by row.
  // What lies outside either picture is skipped, so the copied part keeps its place. `source`
  // must be another picture. A source of another colour space is converted into this one's, as a
  // picture drawn into a context is; one without a space is put down as it stands.
  void blit(const Image& source, const PixelRect& from, int toX, int toY, BlitMode mode = BlitMode::copy);

  // The pixels of the given pixel rectangle (clipped to the picture) as a new picture of the same
  // scale and colour space; empty when nothing is left.
  std::shared_ptr<Image> cropped(int x, int y, int width, int height) const;

  // Set on a picture made of a drawing handler (ImageDrawing.h), which whatever draws it runs
  // afresh; its pixels, read outside a draw, are drawn at scale 1 in the current appearance.
  const ImageDrawing* drawing() const { return drawing_.get(); }

  // Premultiplies straight components; colours above alpha cannot occur afterwards.
  static Pixel premultiplied(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a);

 private:
  int width_;
  int height_;
  double scale_;
  ColorSpace colorSpace_;
  std::vector<std::uint8_t> bytes_;
  std::shared_ptr<const ImageDrawing> drawing_;

  friend class ImageDrawing;
  Size drawnSize() const;
  const std::uint8_t* drawnPixels() const;
};

}  // namespace platform
