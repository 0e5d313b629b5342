#include "usage/BadgeDrawing.h"

#include "app/SeverityColors.h"
#include "platform/ImageDrawing.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <variant>

namespace usage {

namespace BadgeDrawing {

namespace {

using platform::Color;
using platform::Rect;

constexpr double kOutlineAlpha = 0.6;
constexpr double kPillRadius = 3.5;
constexpr double kPillLine = 1.3;
constexpr double kPillHeight = 15;

Color baseColor(bool dark) { return dark ? Color::white() : Color::black(); }

Color outlineColor(bool dark) { return baseColor(dark).withAlphaComponent(kOutlineAlpha); }

// A rectangle given with y growing upwards from the picture's bottom, as the glyphs are laid out.
Rect fromBottom(double x, double y, double width, double height) {
  return Rect::make(x, kHeight - y - height, width, height);
}

BadgeMark shape(BadgeMark::Kind kind, Rect rect, double radius, Color color, double lineWidth = 0) {
  BadgeMark mark;
  mark.kind = kind;
  mark.rect = rect;
  mark.radius = radius;
  mark.color = color;
  mark.lineWidth = lineWidth;
  return mark;
}

BadgeMark textMark(std::string_view text, double x, Color color) {
  const platform::TextMetrics metrics = platform::Canvas::measureText(text, font());
  BadgeMark mark;
  mark.kind = BadgeMark::Kind::text;
  // The text box sits centred: its bottom (18 - th) / 2 above the picture's bottom.
  mark.rect = fromBottom(x, (kHeight - metrics.height()) / 2, metrics.width, metrics.height());
  mark.color = color;
  mark.text = std::string(text);
  return mark;
}

double textWidth(std::string_view text) { return platform::Canvas::measureText(text, font()).width; }

double clampedFill(const std::optional<double>& fill) {
  if (!fill || !std::isfinite(*fill)) return 0;
  return std::clamp(*fill, 0.0, 1.0);
}

bool isPlainPill(const BadgeSegment& segment) {
  return segment.shape == IconShape::pill && std::holds_alternative<BadgeColorSpec::Monochrome>(segment.color.value);
}

}  // namespace

platform::Font font() {
  platform::Font font;
  font.size = 9.5;
  font.weight = platform::FontWeight::semibold;
  font.kern = -0.3;
  return font;
}

Color color(const BadgeColorSpec& spec, bool dark) {
  if (const auto* custom = std::get_if<BadgeColorSpec::Custom>(&spec.value)) {
    return Color{std::clamp(custom->r, 0.0, 1.0), std::clamp(custom->g, 0.0, 1.0), std::clamp(custom->b, 0.0, 1.0), 1};
  }
  const auto* threshold = std::get_if<BadgeColorSpec::Threshold>(&spec.value);
  if (!threshold) return baseColor(dark);
  const auto system = [](platform::NamedColor name) {
    return platform::Appearance::resolve(name, platform::AppearanceName::darkAqua);
  };
  switch (threshold->band) {
    case ThresholdBand::none: return baseColor(dark);
    case ThresholdBand::yellow: return dark ? system(platform::NamedColor::systemYellow) : SeverityColors::lightYellow();
    case ThresholdBand::orange: return dark ? system(platform::NamedColor::systemOrange) : SeverityColors::lightOrange();
    case ThresholdBand::red: return dark ? system(platform::NamedColor::systemRed) : SeverityColors::lightRed();
  }
  return baseColor(dark);
}

double extraWidth(IconShape shape) {
  switch (shape) {
    case IconShape::pill: return 6;
    case IconShape::percentOnly: return 0;
    case IconShape::minimalDot: return 8.5;
    case IconShape::progressBar: return 18.5;
    case IconShape::battery: return 19.5;
    case IconShape::gaugeRing: return 13.5;
  }
  return 0;
}

BadgePlan plan(const std::vector<BadgeSegment>& segments, bool dark) {
  if (segments.empty()) return pillPlan("AI", dark);
  if (!std::ranges::all_of(segments, isPlainPill)) return shapedPlan(segments, dark);
  std::string joined;
  for (const BadgeSegment& segment : segments) {
    if (!joined.empty()) joined += " \u00B7 ";
    joined += segment.text;
  }
  return pillPlan(joined, dark);
}

BadgePlan pillPlan(std::string_view text, bool dark) {
  const double tw = textWidth(text);
  const double w = std::ceil(tw) + 6;
  BadgePlan out;
  out.size = {w + 3, kHeight};
  out.marks.push_back(shape(BadgeMark::Kind::strokeRoundedRect, fromBottom(2.25, 1.5, w - 1.5, kPillHeight), kPillRadius,
                            outlineColor(dark), kPillLine));
  out.marks.push_back(textMark(text, (w + 3 - tw) / 2, baseColor(dark)));
  return out;
}

BadgePlan shapedPlan(const std::vector<BadgeSegment>& segments, bool dark) {
  using Kind = BadgeMark::Kind;
  const Color outline = outlineColor(dark);
  BadgePlan out;
  double width = 2 * kMargin;
  for (std::size_t i = 0; i < segments.size(); ++i) {
    width += std::ceil(textWidth(segments[i].text)) + extraWidth(segments[i].shape);
    if (i > 0) width += kGap;
  }
  out.size = {width, kHeight};

  double x = kMargin;
  for (const BadgeSegment& segment : segments) {
    const Color tint = color(segment.color, dark);
    const double f = clampedFill(segment.fill);
    const double tw = std::ceil(textWidth(segment.text));
    double textX = x;
    switch (segment.shape) {
      case IconShape::pill:
        out.marks.push_back(
            shape(Kind::strokeRoundedRect, fromBottom(x, 1.5, tw + 6, kPillHeight), kPillRadius, outline, kPillLine));
        textX = x + 3;
        break;
      case IconShape::percentOnly: break;
      case IconShape::minimalDot:
        out.marks.push_back(shape(Kind::fillOval, fromBottom(x + 0.5, 6.5, 5, 5), 0, tint));
        textX = x + 8.5;
        break;
      case IconShape::progressBar:
        out.marks.push_back(shape(Kind::strokeRoundedRect, fromBottom(x, 6.5, 15, 5), 2, outline, 1));
        if (f > 0) {
          out.marks.push_back(shape(Kind::fillRoundedRect, fromBottom(x + 1, 7.5, std::max(1.0, 13 * f), 3), 1, tint));
        }
        textX = x + 18.5;
        break;
      case IconShape::battery:
        out.marks.push_back(shape(Kind::strokeRoundedRect, fromBottom(x, 4.5, 15, 9), 1.5, outline, 1));
        out.marks.push_back(shape(Kind::fillRoundedRect, fromBottom(x + 15.5, 7.25, 1.5, 3.5), 0.5, outline));
        if (f > 0) {
          out.marks.push_back(
              shape(Kind::fillRoundedRect, fromBottom(x + 1.8, 6.3, std::max(1.0, 11.4 * f), 5.4), 0.5, tint));
        }
        textX = x + 19.5;
        break;
      case IconShape::gaugeRing: {
        const Rect circle = fromBottom(x + 1, 4.5, 9, 9);
        BadgeMark ring = shape(Kind::strokeArc, circle, 4.5, outline, 2);
        ring.startRadians = 0;
        ring.endRadians = 2 * std::numbers::pi;
        out.marks.push_back(ring);
        if (f > 0) {
          BadgeMark arc = shape(Kind::strokeArc, circle, 4.5, tint, 2);
          // From the top, clockwise.
          arc.startRadians = -std::numbers::pi / 2;
          arc.endRadians = -std::numbers::pi / 2 + 2 * std::numbers::pi * f;
          arc.roundCaps = true;
          out.marks.push_back(arc);
        }
        textX = x + 13.5;
        break;
      }
    }
    out.marks.push_back(textMark(segment.text, textX, tint));
    x += tw + extraWidth(segment.shape) + kGap;
  }
  return out;
}

namespace {

void drawBadgeMarks(platform::Canvas& canvas, const BadgePlan& plan) {
  const platform::Font textFont = font();
  for (const BadgeMark& mark : plan.marks) {
    switch (mark.kind) {
      case BadgeMark::Kind::strokeRoundedRect:
        canvas.strokeRoundedRect(mark.rect, mark.radius, mark.color, mark.lineWidth);
        break;
      case BadgeMark::Kind::fillRoundedRect: canvas.fillRoundedRect(mark.rect, mark.radius, mark.color); break;
      case BadgeMark::Kind::fillOval: canvas.fillOval(mark.rect, mark.color); break;
      case BadgeMark::Kind::strokeArc:
        canvas.strokeArc({mark.rect.midX(), mark.rect.midY()}, mark.radius, mark.startRadians, mark.endRadians,
                         mark.color, mark.lineWidth, mark.roundCaps);
        break;
      case BadgeMark::Kind::text: {
        const platform::TextMetrics metrics = platform::Canvas::measureText(mark.text, textFont);
        canvas.drawText(mark.text, {mark.rect.minX(), mark.rect.minY() + metrics.ascent}, textFont, mark.color);
        break;
      }
    }
  }
}

}  // namespace

platform::ImageRef draw(const BadgePlan& plan, double scale) {
  if (!std::isfinite(scale) || scale <= 0) scale = 1;
  const int pixelWidth = std::max(1, static_cast<int>(std::ceil(plan.size.width * scale - 1e-9)));
  const int pixelHeight = std::max(1, static_cast<int>(std::ceil(plan.size.height * scale - 1e-9)));
  platform::Canvas canvas(pixelWidth, pixelHeight, scale);
  drawBadgeMarks(canvas, plan);
  return canvas.finish();
}

platform::ImageRef picture(const BadgePlan& plan) {
  // The marks count rows from the top, so the handler draws in a flipped space.
  return platform::ImageDrawing::make(plan.size, platform::ImageDrawing::Orientation::flipped,
                                      [plan](const platform::ImageDrawing::Context& context) {
                                        drawBadgeMarks(context.canvas, plan);
                                        return true;
                                      });
}

}  // namespace BadgeDrawing

}  // namespace usage
