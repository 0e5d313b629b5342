#include "menu-bar/packed/DodiRerTightCompose.h"

#include "platform/Canvas.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>

namespace {

using platform::Image;
using platform::ImageRef;
using platform::Rect;

// Rounds half away from zero; none for values that are not finite or do not fit an int.
std::optional<int> rounded(double value) {
  const double r = std::round(value);
  if (!std::isfinite(r) || r < -1e9 || r > 1e9) return std::nullopt;
  return static_cast<int>(r);
}

std::optional<int> truncated(double value) {
  const double t = std::trunc(value);
  if (!std::isfinite(t) || t < -1e9 || t > 1e9) return std::nullopt;
  return static_cast<int>(t);
}

}  // namespace

std::string DodiRerTightCompose::scaleText(double scale) {
  if (std::isnan(scale)) return "nan";
  if (std::isinf(scale)) return scale > 0 ? "inf" : "-inf";
  std::string out = fmt::format("{}", scale);
  if (out.find_first_of(".e") == std::string::npos) out += ".0";
  return out;
}

std::string DodiRerTightCompose::text(const Gap& gap) {
  switch (gap.kind) {
    case Gap::Kind::sizeMismatch: return "sizeMismatch(" + gap.description + ")";
    case Gap::Kind::noContext: return "noContext";
    case Gap::Kind::nothingToDraw: return "nothingToDraw";
  }
  return "noContext";
}

std::expected<DodiRerTightCompose::Composed, DodiRerTightCompose::Gap> DodiRerTightCompose::image(
    const ImageRef& background, const ImageRef& glyphs, const Rect& regionPt, double scale,
    const std::vector<DodiRerTightPlan::Placement>& placements) {
  if (!(scale > 0)) return std::unexpected(Gap::sizeMismatch("scale " + scaleText(scale)));
  if (!background || !glyphs) return std::unexpected(Gap::noContext());
  if (background->width() != glyphs->width() || background->height() != glyphs->height()) {
    return std::unexpected(Gap::sizeMismatch(fmt::format("background {}x{} vs glyphs {}x{}", background->width(),
                                                         background->height(), glyphs->width(), glyphs->height())));
  }
  if (placements.empty()) return std::unexpected(Gap::nothingToDraw());
  if (background->colorSpace() == platform::ColorSpace::none || background->isEmpty()) {
    return std::unexpected(Gap::noContext());
  }
  const int width = background->width();
  const int height = background->height();
  auto out = std::make_shared<Image>(*background);
  Composed composed;
  for (const auto& placement : placements) {
    const auto px = rounded((placement.source.minX() - regionPt.minX()) * scale);
    const auto py = rounded((placement.source.minY() - regionPt.minY()) * scale);
    const auto pw = rounded(placement.source.width() * scale);
    const auto ph = rounded(placement.source.height() * scale);
    if (!px || !py || !pw || !ph) continue;
    if (*pw <= 0 || *ph <= 0 || *px < 0 || *py < 0 || *px + *pw > width || *py + *ph > height) continue;
    const auto dx = rounded((placement.dest.minX() - regionPt.minX()) * scale);
    if (!dx || *dx < 0 || *dx + *pw > width) continue;
    // Only the left edge of the destination counts: the icon keeps its size and its rows.
    out->blit(*glyphs, platform::PixelRect{*px, *py, *pw, *ph}, *dx, *py, platform::BlitMode::sourceOver);
    composed.drawn.push_back(placement.id);
  }
  if (composed.drawn.empty()) return std::unexpected(Gap::nothingToDraw());
  composed.image = std::move(out);
  return composed;
}

std::optional<Rect> DodiRerTightCompose::pixelRect(const Rect& rect, const Rect& regionPt, double scale, int widthPx,
                                                   int heightPx, bool mustFit) {
  const auto x0 = rounded((rect.minX() - regionPt.minX()) * scale);
  const auto y0 = rounded((rect.minY() - regionPt.minY()) * scale);
  const auto w = rounded(rect.width() * scale);
  const auto h = rounded(rect.height() * scale);
  if (!x0 || !y0 || !w || !h) return std::nullopt;
  const long long x1 = static_cast<long long>(*x0) + *w;
  const long long y1 = static_cast<long long>(*y0) + *h;
  if (x1 <= *x0 || y1 <= *y0) return std::nullopt;
  if (mustFit) {
    if (*x0 < 0 || *y0 < 0 || x1 > widthPx || y1 > heightPx) return std::nullopt;
    return Rect::make(*x0, *y0, *w, *h);
  }
  const long long cx0 = std::max<long long>(*x0, 0);
  const long long cy0 = std::max<long long>(*y0, 0);
  const long long cx1 = std::min<long long>(x1, widthPx);
  const long long cy1 = std::min<long long>(y1, heightPx);
  if (cx1 <= cx0 || cy1 <= cy0) return std::nullopt;
  return Rect::make(static_cast<double>(cx0), static_cast<double>(cy0), static_cast<double>(cx1 - cx0),
                    static_cast<double>(cy1 - cy0));
}

ImageRef DodiRerTightCompose::extendedBelowBand(const ImageRef& image, const Rect& crop, int bottomPx,
                                                const std::vector<ColumnRange>& columns) {
  if (!image || image->isEmpty()) return nullptr;
  const int limit = std::min(image->height(), bottomPx);
  const auto bandEnd = truncated(crop.maxY());
  if (columns.empty() || !bandEnd || *bandEnd >= limit) return nullptr;
  if (image->colorSpace() == platform::ColorSpace::none) return nullptr;
  // The crop down to row `limit`, on whole pixels, inside the picture.
  const double left = std::floor(crop.minX());
  const double top = std::floor(crop.minY());
  const double right = std::ceil(crop.maxX());
  if (!std::isfinite(left) || !std::isfinite(top) || !std::isfinite(right)) return nullptr;
  const Rect wanted = Rect::make(left, top, right - left, limit - top);
  const Rect inside = wanted.intersection(Rect::make(0, 0, image->width(), image->height()));
  if (inside.isEmpty()) return nullptr;
  auto out = image->cropped(static_cast<int>(inside.minX()), static_cast<int>(inside.minY()),
                            static_cast<int>(inside.width()), static_cast<int>(inside.height()));
  if (!out || out->isEmpty()) return nullptr;
  const int belowRows = std::min(limit - *bandEnd, out->height());
  clearBelowOutside(*out, out->height() - belowRows, columns, truncated(crop.minX()).value_or(0));
  return out;
}

void DodiRerTightCompose::clearBelowOutside(Image& image, int firstRow, const std::vector<ColumnRange>& kept,
                                            int origin) {
  const auto clear = [&](long long from, long long to) {
    from = std::max<long long>(from, 0);
    to = std::min<long long>(to, image.width());
    if (to <= from) return;
    image.fill(platform::PixelRect{static_cast<int>(from), firstRow, static_cast<int>(to - from), image.height() - firstRow},
               platform::Pixel{});
  };
  long long cursor = 0;
  for (const auto& range : kept) {
    clear(cursor, static_cast<long long>(range.first) - origin);
    cursor = std::max(cursor, static_cast<long long>(range.end) - origin);
  }
  clear(cursor, image.width());
}

std::optional<DodiRerTightCompose::Unsqueezed> DodiRerTightCompose::unsqueezed(const ImageRef& image) {
  if (!image || image->width() <= 16 || image->height() < 1) return std::nullopt;
  const int width = image->width();
  const int height = image->height();
  for (int y = 0; y < height; ++y) {
    if (image->row(y)[4 * (width - 1) + 3] > 0) return std::nullopt;
  }
  const std::uint8_t* middle = image->row(height / 2);
  int x = width - 1;
  while (x >= 0 && middle[4 * x + 3] == 0) --x;
  while (x >= 0 && middle[4 * x + 3] <= 249) --x;
  const int drawn = x + 1;  // 0 when the walk ran off the left edge
  if (drawn < width / 2 || width - drawn < 2) return std::nullopt;
  platform::Canvas canvas(width, height, image->scale(),
                          image->colorSpace() == platform::ColorSpace::none ? platform::ColorSpace::sRGB
                                                                            : image->colorSpace());
  canvas.drawImage(*image, Rect::make(0, 0, drawn, height),
                   Rect::make(0, 0, width / image->scale(), height / image->scale()));
  return Unsqueezed{canvas.finish(), drawn};
}
