#include "app/StatusIconGlyph.h"

#include "platform/SymbolCatalogue.h"

#include <algorithm>
#include <cmath>

namespace {

using platform::Color;
using platform::Icon;
using platform::Point;
using platform::Rect;

constexpr double kSymbolPointSize = 15;

std::optional<StatusIconGlyph::ReferenceMetrics> reference() {
  return StatusIconGlyph::referenceMetrics("folder", kSymbolPointSize);
}

double sideFromReference(const std::optional<StatusIconGlyph::ReferenceMetrics>& ref) {
  return ref ? std::round(ref->sideInset * 0.5) : 1;
}

std::optional<Icon> configured(const std::string& symbol, double pointSize) {
  return platform::SymbolCatalogue::symbol(symbol, pointSize, StatusIconGlyph::iconWeight, StatusIconGlyph::kRenderScale);
}

int pixelsFor(double points) {
  const double value = std::ceil(points * StatusIconGlyph::kRenderScale);
  return std::isfinite(value) ? static_cast<int>(std::clamp(value, 1.0, 16384.0)) : 1;
}

// A canvas whose drawing uses the bottom-left origin of the glyph's own drawing.
struct Flipped {
  double height;
  Point operator()(double x, double y) const { return Point{x, height - y}; }
};

// A straight stroke with round caps: the line, and a disc at either end.
void stick(platform::Canvas& canvas, Point from, Point to, double width) {
  canvas.strokeLine(from, to, Color::black(), width);
  for (const Point end : {from, to}) {
    canvas.fillRoundedRect(Rect::make(end.x - width / 2, end.y - width / 2, width, width), width / 2, Color::black());
  }
}

}  // namespace

platform::Size StatusIconGlyph::scaledSize(double srcW, double srcH, double targetH, double widthScale) {
  if (srcW > 0 && srcH > 0) {
    const double factor = targetH > 0 ? targetH / srcH : 1;
    return platform::Size{widthScale * srcW * factor, srcH * factor};
  }
  return platform::Size{widthScale * std::max(srcW, 0.0), std::max(srcH, 0.0)};
}

std::optional<Icon> StatusIconGlyph::tightGlyph(const Icon& image, int scale) {
  if (!image.image || scale <= 0) return std::nullopt;
  const platform::Size size = image.size();
  const double width = std::ceil(size.width) * scale;
  const double height = std::ceil(size.height) * scale;
  if (!(width > 0 && height > 0) || width > 16384 || height > 16384) return std::nullopt;
  platform::Canvas canvas(static_cast<int>(width), static_cast<int>(height), scale);
  canvas.drawImage(*image.image, Rect::make(0, 0, width / scale, height / scale));
  const platform::ImageRef bitmap = canvas.finish();
  int minX = bitmap->width();
  int maxX = -1;
  int minY = bitmap->height();
  int maxY = -1;
  for (int y = 0; y < bitmap->height(); ++y) {
    const std::uint8_t* row = bitmap->row(y);
    for (int x = 0; x < bitmap->width(); ++x) {
      // Ink is alpha above 0.1.
      if (row[4 * x + 3] * 10 <= 255) continue;
      minX = std::min(minX, x);
      maxX = std::max(maxX, x);
      minY = std::min(minY, y);
      maxY = std::max(maxY, y);
    }
  }
  if (maxX < 0) return std::nullopt;
  return Icon{bitmap->cropped(minX, minY, maxX - minX + 1, maxY - minY + 1), false, image.symbolName};
}

std::optional<StatusIconGlyph::ReferenceMetrics> StatusIconGlyph::referenceMetrics(const std::string& symbol,
                                                                                 double pointSize) {
  const auto image = configured(symbol, pointSize);
  if (!image) return std::nullopt;
  const auto cropped = tightGlyph(*image, kRenderScale);
  if (!cropped) return std::nullopt;
  const double inset = (image->size().width - cropped->size().width) * 0.5;
  return ReferenceMetrics{cropped->size().height, std::max(inset, 0.0)};
}

std::optional<Icon> StatusIconGlyph::make(const std::string& symbol, double pointSize, std::optional<double> targetHeight,
                                          double widthScale, double sideMargin, const std::string&) {
  auto image = configured(symbol, pointSize);
  if (!image) return std::nullopt;
  const auto cropped = tightGlyph(*image, kRenderScale);
  if (!cropped) {
    image->isTemplate = true;
    return image;
  }
  const platform::Size ink = cropped->size();
  const platform::Size scaled = scaledSize(ink.width, ink.height, targetHeight.value_or(-1), widthScale);
  const double w = std::max(std::round(scaled.width), 1.0);
  const double h = std::max(std::round(scaled.height), 1.0);
  const double margin = std::isfinite(sideMargin) ? std::max(sideMargin, 0.0) : 0;
  platform::Canvas canvas(pixelsFor(w + 2 * margin), pixelsFor(h), kRenderScale);
  canvas.drawImage(*cropped->image, Rect::make(margin, 0, w, h));
  return Icon{canvas.finish(), true, symbol};
}

std::optional<Icon> StatusIconGlyph::appsIcon(const std::string& symbol) {
  const auto ref = reference();
  if (symbol == "a.circle" || symbol == "appstore") return appStoreAIcon(ref ? ref->inkHeight : 15, 0.34);
  return make(symbol, kSymbolPointSize, ref ? std::optional(ref->inkHeight) : std::nullopt, 1, 0, "Apps");
}

std::optional<Icon> StatusIconGlyph::clipboardIcon(const std::string& symbol) {
  const auto ref = reference();
  return make(symbol, kSymbolPointSize, ref ? std::optional(ref->inkHeight) : std::nullopt, 1.5, sideFromReference(ref),
              "Clipboard history");
}

std::optional<Icon> StatusIconGlyph::notesIcon(const std::string& symbol) {
  const auto ref = reference();
  return make(symbol, kSymbolPointSize, ref ? std::optional(ref->inkHeight) : std::nullopt, 1, sideFromReference(ref),
              "Quick notes");
}

Icon StatusIconGlyph::hubIcon(double targetHeight) {
  const double h = std::max(std::isfinite(targetHeight) ? std::round(targetHeight) : 0.0, 8.0);
  const double line = std::max(0.085 * h, 1.1);
  const double side = sideFromReference(reference());
  const double outer = h - line;
  const double inset = 0.17 * h;
  const double inner = outer - 2 * inset;
  platform::Canvas canvas(pixelsFor(2 * side + h), pixelsFor(h), kRenderScale);
  // Both squares sit symmetrically in the height, so the bottom-left drawing reads the same
  // from the top.
  canvas.strokeRoundedRect(Rect::make(side + line / 2, line / 2, outer, outer), 0.2 * outer, Color::black(), line);
  canvas.strokeRoundedRect(Rect::make(side + line / 2 + inset, line / 2 + inset, inner, inner), 0.2 * inner,
                           Color::black(), line);
  return Icon{canvas.finish(), true, {}};
}

Icon StatusIconGlyph::appStoreAIcon(double targetHeight, double crossFraction) {
  const double h = std::round(std::max(std::isfinite(targetHeight) ? std::round(targetHeight) : 0.0, 8.0) * 0.9);
  const double w0 = h + 4.6;
  const Point leftFoot{2.3, 0.7};
  const Point leftTop{w0 / 2 + 1.3, h - 0.7};
  const Point rightFoot{w0 - 2.3, 0.7};
  const Point rightTop{w0 / 2 - 1.3, h - 0.7};
  const double cross = std::isfinite(crossFraction) ? crossFraction : 0;
  const double barY = 0.7 + cross * (h - 1.4);
  auto xAt = [&](Point a, Point b) { return a.x + (barY - a.y) / (b.y - a.y) * (b.x - a.x); };
  const double barLeft = xAt(leftFoot, leftTop) - 1.6;
  const double barRight = xAt(rightFoot, rightTop) + 1.6;
  const double minX = std::min({leftFoot.x, rightFoot.x, leftTop.x, rightTop.x, barLeft, barRight});
  const double maxX = std::max({leftFoot.x, rightFoot.x, leftTop.x, rightTop.x, barLeft, barRight});
  const double shift = 0.7 - minX;
  const double width = maxX - minX + 1.4;
  platform::Canvas canvas(pixelsFor(width), pixelsFor(h), kRenderScale);
  const Flipped at{h};
  stick(canvas, at(leftFoot.x + shift, leftFoot.y), at(leftTop.x + shift, leftTop.y), 1.4);
  stick(canvas, at(rightFoot.x + shift, rightFoot.y), at(rightTop.x + shift, rightTop.y), 1.4);
  stick(canvas, at(barLeft + shift, barY), at(barRight + shift, barY), 1.4);
  return Icon{canvas.finish(), true, {}};
}
