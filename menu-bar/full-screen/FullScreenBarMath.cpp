/*
 * Turns a photo of a full-screen bar into a solid picture with the icons drawn on it, and compares
 * photos by ink and by fill colour. The picture passes a chain of checks, and the first failing
 * one ends it with null, so the caller never gets a half-built image. Both fill comparisons take a
 * photo's colour from its pixel at (1, 1), the same place that colours the picture's background.
 * Nothing is kept between calls.
 */
#include "menu-bar/full-screen/FullScreenBarMath.h"

#include "menu-bar/capture/DodiRerCapture.h"
#include "menu-bar/packed/DodiRerGlyphBoxes.h"
#include "menu-bar/packed/DodiRerTightCompose.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace FullScreenBarMath {

namespace {

constexpr long long kLeastInk = 40;
// The limit is inclusive and holds for each channel alone: red 200 against 203 passes, 200 against
// 204 fails whatever green and blue do.
constexpr int kSameFillSlack = 3;

bool channelsClose(const platform::Pixel& a, const platform::Pixel& b) {
  return std::abs(a.r - b.r) <= kSameFillSlack && std::abs(a.g - b.g) <= kSameFillSlack &&
         std::abs(a.b - b.b) <= kSameFillSlack;
}

// A whole pixel count from points, or none when it would not be a sane integer.
std::optional<int> pixelsOf(double value) {
  // NaN and infinity have no int value, and the bound keeps the cast in range as well as the later
  // sums of an offset and a size.
  const double rounded = std::round(value);
  if (!std::isfinite(rounded) || std::abs(rounded) > 1e7) return std::nullopt;
  return static_cast<int>(rounded);
}

}  // namespace

platform::ImageRef fillPixelOf(const platform::ImageRef& picture) {
  if (!picture || !picture->contains(1, 1)) return nullptr;
  platform::ImageRef cut = picture->cropped(1, 1, 1, 1);
  return cut && !cut->isEmpty() ? cut : nullptr;
}

bool fullScreenInksAgree(std::optional<long long> previousInk, long long ink) {
  if (!previousInk || *previousInk < kLeastInk || ink < kLeastInk) return false;
  const long long larger = std::max(*previousInk, ink);
  // One percent is inclusive: 1000 against 990 gives 1000 / 10 = 100 and agrees, while 989 gives
  // 1000 / 11 = 90 and does not. Below 100 only equal counts agree. Equal counts are answered
  // first, as they would divide by zero.
  const long long apart = *previousInk > ink ? *previousInk - ink : ink - *previousInk;
  // Written as a division so that huge counts cannot overflow the product.
  return apart == 0 || larger / apart >= 100;
}

double fullScreenPictureHeightPt(double barHeightPt) {
  if (std::abs(barHeightPt - 33) <= 0.5) return 25;
  if (std::abs(barHeightPt - 39) <= 0.5) return 29;
  return barHeightPt;
}

platform::ImageRef fullScreenImage(const platform::ImageRef& glyphs, const platform::Rect& regionPt, double scale,
                                   const std::vector<DodiRerTightPlan::Placement>& placements,
                                   const platform::Rect& coverRect, std::optional<double> barHeightPt) {
  if (!glyphs || glyphs->isEmpty() || !glyphs->contains(1, 1)) return nullptr;
  const int widthPx = glyphs->width();
  int rows = glyphs->height();
  // Only the bar's own rows are judged for solidity and ink: 33 pt at scale 2 looks at the top 66
  // rows, or fewer if the photo is shorter. Without a usable height, or with zero rows, the whole
  // photo is judged.
  if (barHeightPt) {
    if (const auto barRows = pixelsOf(*barHeightPt * scale)) rows = std::clamp(*barRows, 0, rows);
  }
  platform::ImageRef top = rows > 0 ? glyphs->cropped(0, 0, widthPx, rows) : nullptr;
  if (!top || top->isEmpty()) top = glyphs;
  const auto pixels = DodiRerCapture::rgba(top);
  if (!DodiRerGlyphBoxes::barShotIsSolid(pixels)) return nullptr;
  if (DodiRerGlyphBoxes::solidShotInk(pixels, widthPx) < kLeastInk) return nullptr;

  // The solid bar's one colour, flat over the whole photograph.
  auto background = platform::Image::make(widthPx, glyphs->height(), glyphs->scale(), glyphs->colorSpace());
  background->fill(glyphs->pixel(1, 1));

  const auto composed = DodiRerTightCompose::image(background, glyphs, regionPt, scale, placements);
  // One placement left undrawn rejects the whole picture, so a bar with a missing icon is not
  // returned.
  if (!composed || !composed->image || composed->drawn.size() != placements.size()) return nullptr;

  // The cut is measured from the region's corner, not the screen's: a cover starting 10 pt right
  // of the region at scale 2 begins at pixel 20.
  const auto x = pixelsOf((coverRect.minX() - regionPt.minX()) * scale);
  const auto y = pixelsOf((coverRect.minY() - regionPt.minY()) * scale);
  const auto width = pixelsOf(coverRect.width() * scale);
  const auto height = pixelsOf(coverRect.height() * scale);
  if (!x || !y || !width || !height) return nullptr;
  const platform::Image& whole = *composed->image;
  const bool fits = *width > 0 && *height > 0 && *x >= 0 && *y >= 0 && *x + *width <= whole.width() &&
                    *y + *height <= whole.height();
  if (!fits) return nullptr;
  platform::ImageRef cut = whole.cropped(*x, *y, *width, *height);
  return cut && !cut->isEmpty() ? cut : nullptr;
}

bool sameFill(const platform::ImageRef& a, const platform::ImageRef& b) {
  const auto first = fillPixelOf(a);
  const auto second = fillPixelOf(b);
  // A picture without a fill matches nothing, not even another one without a fill.
  if (!first || !second) return false;
  return channelsClose(first->pixel(0, 0), second->pixel(0, 0));
}

bool sameFillAsPixel(const platform::ImageRef& image, const platform::ImageRef& fillPixel) {
  const auto first = fillPixelOf(image);
  if (!first || !fillPixel || fillPixel->isEmpty()) return false;
  return channelsClose(first->pixel(0, 0), fillPixel->pixel(0, 0));
}

}  // namespace FullScreenBarMath
