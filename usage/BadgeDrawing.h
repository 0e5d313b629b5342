#pragma once

#include "platform/Canvas.h"
#include "usage/BadgeSegment.h"

#include <string>
#include <string_view>
#include <vector>

namespace usage {

// One thing drawn in the badge, in picture points with y growing downwards.
struct BadgeMark {
  enum class Kind { strokeRoundedRect, fillRoundedRect, fillOval, strokeArc, text };
  Kind kind = Kind::text;
  // Shapes: the rectangle, or the circle's bounding square for an arc. Text: origin is the
  // top-left of the text's box and its width the measured advance.
  platform::Rect rect;
  double radius = 0;
  double lineWidth = 0;
  // Arcs, clockwise as seen from the start angle; 0 points right, -pi/2 up.
  double startRadians = 0;
  double endRadians = 0;
  bool roundCaps = false;
  platform::Color color;
  std::string text;
};

// The whole picture before it is drawn: its size in points and what goes in it, in order.
struct BadgePlan {
  platform::Size size;
  std::vector<BadgeMark> marks;
};

// The badge's pictures: a plain pill around one text, or segments each with a glyph. Pure;
// `draw` renders a plan into pixels.
namespace BadgeDrawing {

inline constexpr double kHeight = 18;
inline constexpr double kGap = 6;
inline constexpr double kMargin = 1.5;

// The semibold 9.5 pt system font, tightened by 0.3 pt per character.
platform::Font font();
// The colour a segment draws with under a dark or a light bar.
platform::Color color(const BadgeColorSpec& spec, bool dark);
// The extra width a shape adds to its text.
double extraWidth(IconShape shape);

// No segments: the "AI" pill; any glyph other than the pill or any colour other than
// monochrome: the shaped plan; otherwise one pill of all texts joined by " · ".
BadgePlan plan(const std::vector<BadgeSegment>& segments, bool dark);
BadgePlan pillPlan(std::string_view text, bool dark);
BadgePlan shapedPlan(const std::vector<BadgeSegment>& segments, bool dark);

// At `scale` pixels per point; the picture is at least one pixel each way.
platform::ImageRef draw(const BadgePlan& plan, double scale);
// The plan as a picture that draws itself, at whatever scale each display draws it.
platform::ImageRef picture(const BadgePlan& plan);

}  // namespace BadgeDrawing

}  // namespace usage
