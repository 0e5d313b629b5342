#include "mail/windows/status-icon/GmailMark.h"

#include "app/StatusIconGlyph.h"
#include "platform/ImageDrawing.h"
#include "platform/SymbolCatalogue.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

using platform::Canvas;
using platform::Color;
using platform::Icon;
using platform::Point;
using platform::Rect;

constexpr double kSymbolPointSize = 15;
constexpr double kCanvasHeight = 17;
constexpr double kCornerRadius = 2.4;
// The bar's own font size, which its titles use.
constexpr double kMenuBarFontSize = 13;

// Both marks draw themselves whenever the bar draws them, at that display's scale, from the
// values taken when they were made. Their handlers draw with rows counted from the top.
platform::ImageRef drawnMark(platform::Size size, std::function<void(Canvas&)> body) {
  return platform::ImageDrawing::make(size, platform::ImageDrawing::Orientation::flipped,
                                      [body = std::move(body)](const platform::ImageDrawing::Context& context) {
                                        body(context.canvas);
                                        return true;
                                      });
}

// The drawings below are laid out with y growing upwards; the canvas grows downwards.
struct Flipped {
  double height;
  Point operator()(double x, double y) const { return Point{x, height - y}; }
};

// A straight stroke with round caps: the line, and a disc at either end. Joined sticks of
// one opaque colour read as a polyline with round joins.
void stick(Canvas& canvas, Point from, Point to, Color color, double width) {
  canvas.strokeLine(from, to, color, width);
  for (const Point end : {from, to}) {
    canvas.fillRoundedRect(Rect::make(end.x - width / 2, end.y - width / 2, width, width), width / 2, color);
  }
}

struct MeasuredCount {
  double width = 0;   // the text's width rounded up plus the gap before it; 0 without a count
  platform::TextMetrics metrics;
};

MeasuredCount measure(const std::optional<std::string>& count, bool colored) {
  if (!count) return {};
  const auto metrics = Canvas::measureText(*count, GmailMark::countFont(colored));
  return {std::ceil(metrics.width) + 2, metrics};
}

// Draws the count with the bottom of its line box at `bottom` (y up).
void drawCount(Canvas& canvas, const std::string& count, double x, double bottom, double canvasHeight,
               const platform::TextMetrics& metrics, bool dark, bool colored) {
  const double top = canvasHeight - (bottom + metrics.height());
  canvas.drawText(count, Point{x, top + metrics.ascent}, GmailMark::countFont(colored), GmailMark::countColor(dark, colored));
}

}  // namespace

Color GmailMark::gmailRed() {
  static const Color red{0.9, 0.16, 0.14, 1.0};
  return red;
}

double GmailMark::referenceHeight() {
  const auto metrics = StatusIconGlyph::referenceMetrics("folder", kSymbolPointSize);
  return metrics && metrics->inkHeight > 0 ? metrics->inkHeight : kSymbolPointSize;
}

platform::Font GmailMark::countFont(bool colored) {
  return platform::Font{kMenuBarFontSize, colored ? platform::FontWeight::semibold : platform::FontWeight::regular};
}

Color GmailMark::countColor(bool dark, bool colored) { return colored && dark ? Color::white() : Color::black(); }

Icon GmailMark::envelope(const std::optional<std::string>& count, bool dark, bool colored, double height) {
  const double h = std::isfinite(height) && height > 0 ? height : kSymbolPointSize;
  const double markWidth = std::round(1.25 * h);
  const MeasuredCount text = measure(count, colored);
  const double canvasWidth = markWidth + text.width;
  const double envelopeHeight = h - 1.4 - 0.5;
  const double outline = colored ? 1.7 : 1.4;
  const double flapStroke = colored ? 2.0 : 1.7;

  const double left = 0.7;
  const double right = left + (markWidth - 1.4);
  const double bottom = (kCanvasHeight - envelopeHeight) / 2 - 0.75;
  const double top = bottom + envelopeHeight;
  const Flipped at{kCanvasHeight};
  const Rect body = Rect::make(left, kCanvasHeight - top, markWidth - 1.4, envelopeHeight);
  const double halfOutline = outline / 2;
  const Point flapLeft = at(left, top - kCornerRadius);
  const Point flapTip = at((left + right) / 2, bottom + halfOutline + 0.3 * (envelopeHeight - 2 * halfOutline));
  const Point flapRight = at(right, top - kCornerRadius);

  auto image = drawnMark(platform::Size{canvasWidth, kCanvasHeight}, [=](Canvas& canvas) {
    if (colored) {
      canvas.fillRoundedRect(body, kCornerRadius, Color::white());
      canvas.strokeRoundedRect(body, kCornerRadius, gmailRed(), outline);
      stick(canvas, flapLeft, flapTip, gmailRed(), flapStroke);
      stick(canvas, flapTip, flapRight, gmailRed(), flapStroke);
    } else {
      canvas.strokeRoundedRect(body, kCornerRadius, Color::black(0.55), outline);
      for (const double x : {left, right}) {
        stick(canvas, at(x, bottom + kCornerRadius), at(x, top - kCornerRadius), Color::black(), outline);
      }
      stick(canvas, flapLeft, flapTip, Color::black(), flapStroke);
      stick(canvas, flapTip, flapRight, Color::black(), flapStroke);
    }
    if (count) {
      drawCount(canvas, *count, markWidth + 2, (kCanvasHeight - text.metrics.height()) / 2, kCanvasHeight, text.metrics,
                dark, colored);
    }
  });
  return Icon{std::move(image), !colored, ""};
}

Icon GmailMark::symbol(const std::string& name, const std::optional<std::string>& count, bool dark, bool colored,
                       double height) {
  const double t = std::isfinite(height) && height > 0 ? height : kSymbolPointSize;
  std::optional<Icon> glyph = StatusIconGlyph::make(name, kSymbolPointSize, t, 1, 0, "Mail");
  if (!glyph) glyph = platform::SymbolCatalogue::symbol("envelope");
  const platform::Size glyphSize = glyph && glyph->image ? glyph->size() : platform::Size{t, t};

  const MeasuredCount text = measure(count, colored);
  const double canvasHeight = count ? std::max(glyphSize.height, std::ceil(text.metrics.height())) : glyphSize.height;
  const double canvasWidth = glyphSize.width + text.width;

  auto image = drawnMark(platform::Size{canvasWidth, canvasHeight}, [=](Canvas& canvas) {
    if (glyph && glyph->image) {
      const double glyphBottom = std::round((canvasHeight - glyphSize.height) / 2);
      const Rect rect = Rect::make(0, canvasHeight - glyphBottom - glyphSize.height, glyphSize.width, glyphSize.height);
      // Tinting through the glyph's own alpha colours only its pixels.
      canvas.drawImageTinted(*glyph->image, rect, colored ? gmailRed() : Color::black());
    }
    if (count) {
      const double countBottom = std::round((canvasHeight - text.metrics.height()) / 2);
      drawCount(canvas, *count, glyphSize.width + 2, countBottom, canvasHeight, text.metrics, dark, colored);
    }
  });
  return Icon{std::move(image), !colored, ""};
}
