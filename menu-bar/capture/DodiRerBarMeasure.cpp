/*
 * Takes colour samples from the middle row of a bar picture and answers which glyph lies under an
 * x. Samples are converted to Display P3 before they are compared or returned, so colours from
 * pictures in different spaces can be held against each other with colourDiff. Missing pictures,
 * empty lists and points outside the spans give none or false.
 */
#include "menu-bar/capture/DodiRerBarMeasure.h"

#include "platform/ColorConversion.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace DodiRerBarMeasure {

namespace {

// The pixel as a Display P3 context drawn over with the picture holds it.
RGB rgbAt(const platform::Image& image, int x, int y) {
  const platform::Pixel p =
      platform::ColorConversion::converted(image.pixel(x, y), image.colorSpace(), platform::ColorSpace::displayP3);
  return RGB{p.r, p.g, p.b};
}

}  // namespace

// For an even height this is the upper of the two middle rows: 60 gives 29, 5 gives 2 and 1 gives
// 0.
int middleRow(int height) { return height - 1 - height / 2; }

std::optional<RGB> midRowMedianRGB(const platform::ImageRef& picture) {
  if (!picture || picture->isEmpty()) return std::nullopt;
  const int width = picture->width();
  const int row = middleRow(picture->height());
  std::array<platform::Pixel, 32> squeezed{};
  for (int i = 0; i < 32; ++i) {
    // Squeezed without interpolation: each sample is one column, the nearest to its centre.
    const int column = std::min(width - 1, static_cast<int>((2 * static_cast<long long>(i) + 1) * width / 64));
    squeezed[static_cast<std::size_t>(i)] = picture->pixel(column, row);
  }
  // Into the Display P3 context all at once.
  auto* bytes = reinterpret_cast<std::uint8_t*>(squeezed.data());
  platform::ColorConversion::convert(bytes, bytes, squeezed.size(), picture->colorSpace(), platform::ColorSpace::displayP3);
  std::array<std::array<int, 32>, 3> samples{};
  for (int i = 0; i < 32; ++i) {
    const platform::Pixel p = squeezed[static_cast<std::size_t>(i)];
    samples[0][i] = p.r;
    samples[1][i] = p.g;
    samples[2][i] = p.b;
  }
  RGB result;
  for (auto& channel : samples) {
    std::sort(channel.begin(), channel.end());
    // The upper of the two middle values, taken per channel. Up to 15 samples that fall on bright
    // glyphs sort above it and cannot move it.
    result.push_back(channel[16]);
  }
  return result;
}

std::optional<RGB> midLeftRGB(const platform::ImageRef& picture) {
  if (!picture || picture->isEmpty()) return std::nullopt;
  return rgbAt(*picture, 2, middleRow(picture->height()));
}

bool photoIsFlat(const platform::ImageRef& picture) {
  if (!picture || picture->width() < 17 || picture->height() == 0) return false;
  const int width = picture->width();
  const int row = middleRow(picture->height());
  const RGB first = rgbAt(*picture, 3, row);
  for (int i = 1; i < 8; ++i) {
    // The eight samples run from column 3 to column width - 5, which leaves out both ends. Each is
    // held against the first one, so two later samples may differ by up to 24.
    const RGB sample = rgbAt(*picture, 3 + i * (width - 8) / 7, row);
    for (int k = 0; k < 3; ++k) {
      if (std::abs(sample[k] - first[k]) > 12) return false;
    }
  }
  return true;
}

std::optional<BarPhoto> flatBarPhoto(const RGB& colour, const platform::Rect& screenFrame, const platform::Rect& frame) {
  if (colour.size() != 3) return std::nullopt;
  auto image = platform::Image::make(16, 60, 1, platform::ColorSpace::displayP3);
  const auto channel = [](int value) { return static_cast<std::uint8_t>(std::clamp(value, 0, 255)); };
  image->fill(platform::Pixel{channel(colour[2]), channel(colour[1]), channel(colour[0]), 255});
  // Negative for a stretch that starts left of the screen's right edge: 1100 on a screen ending at
  // 1500 gives -400.
  return BarPhoto{image, frame.minX() - screenFrame.maxX(), frame.width(), std::nullopt};
}

std::optional<std::string> glyph(double x, const std::vector<GlyphSpan>& spans) {
  if (spans.empty()) return std::nullopt;
  std::vector<GlyphSpan> sorted = spans;
  std::stable_sort(sorted.begin(), sorted.end(), [](const GlyphSpan& a, const GlyphSpan& b) { return a.minX < b.minX; });
  if (x < sorted.front().minX || x >= sorted.back().maxX) return std::nullopt;
  for (std::size_t k = 0; k < sorted.size(); ++k) {
    // Spans 0 to 20 and 30 to 50 meet at 25, and x = 25 itself goes to the second, since the upper
    // bound is excluded.
    const double lower = k == 0 ? sorted[k].minX : (sorted[k - 1].maxX + sorted[k].minX) / 2;
    const double upper = k + 1 == sorted.size() ? sorted[k].maxX : (sorted[k].maxX + sorted[k + 1].minX) / 2;
    if (x >= lower && x < upper) return sorted[k].id;
  }
  return std::nullopt;
}

std::optional<std::string> drawnGlyph(double x, bool shown, const std::optional<DodiRerTightCoverPlan::Layout>& layout) {
  if (!shown || !layout) return std::nullopt;
  // The hit test uses all the placements of the plan, so a point on one that is not drawn gives
  // none instead of a drawn neighbour.
  auto id = DodiRerTightPlan::hit(x, layout->plan.placements);
  if (!id) return std::nullopt;
  const bool drawn = std::any_of(layout->drawn.begin(), layout->drawn.end(),
                                 [&](const DodiRerTightPlan::Placement& placement) { return placement.id == *id; });
  return drawn ? id : std::nullopt;
}

std::optional<int> colourDiff(const RGB& a, const RGB& b) {
  if (a.empty() || b.empty()) return std::nullopt;
  int largest = 0;
  for (std::size_t k = 0; k < std::min(a.size(), b.size()); ++k) largest = std::max(largest, std::abs(a[k] - b[k]));
  return largest;
}

}  // namespace DodiRerBarMeasure
