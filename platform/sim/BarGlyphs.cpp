/*
 * Paints small black pictures for items of a bar, each on a bitmap of the item's size. shape()
 * draws vector figures with cairo through Ink, which writes straight into the image's memory,
 * while title() and centred() go through the platform's canvas. shape() and title() get their
 * bitmap from canvasFor(), which makes odd sizes and scales harmless, and hand back an empty image
 * untouched. titleWidth() measures with the font title() starts from, so an item can be sized
 * before its title is drawn.
 */
#include "platform/sim/BarGlyphs.h"

#include "platform/Canvas.h"
#include "platform/SymbolShapes.h"

#include <algorithm>
#include <array>
#include <cairo.h>
#include <cmath>
#include <numbers>

namespace sim {
namespace {

constexpr double kInkHeight = 15;
constexpr double kTitleSize = 13;

// Draws with cairo straight into the picture's pixels: points, top-left, y down.
class Ink {
 public:
  // The surface borrows the image's pixels and doesn't own them, so the image must outlive this
  // object. The row length comes from the image because its rows may be padded.
  Ink(platform::Image& image, double scale) {
    surface_ = cairo_image_surface_create_for_data(image.mutableData(), CAIRO_FORMAT_ARGB32, image.width(),
                                                   image.height(), static_cast<int>(image.bytesPerRow()));
    cr_ = cairo_create(surface_);
    // From here on coordinates and line widths are in points, so drawShape() needs no knowledge of
    // the scale.
    cairo_scale(cr_, scale, scale);
    cairo_set_source_rgba(cr_, 0, 0, 0, 1);
    cairo_set_line_cap(cr_, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr_, CAIRO_LINE_JOIN_ROUND);
  }
  // The context goes first, as it draws on the surface; the flush then makes sure that pending
  // drawing has reached the image's memory before the surface is let go.
  ~Ink() {
    cairo_destroy(cr_);
    cairo_surface_flush(surface_);
    cairo_surface_destroy(surface_);
  }
  // A copy would destroy the same cairo objects a second time.
  Ink(const Ink&) = delete;
  Ink& operator=(const Ink&) = delete;
  cairo_t* cr() const { return cr_; }

 private:
  cairo_surface_t* surface_ = nullptr;
  cairo_t* cr_ = nullptr;
};

// The corners are never rounder than the rectangle is wide or high.
void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
  platform::SymbolShapes::roundedRectPath(cr, x, y, w, h, std::min({r, w / 2, h / 2}));
}

void drawShape(cairo_t* cr, BarGlyphs::Shape shape, double x, double y, double w, double h, const std::string& letter) {
  using Shape = BarGlyphs::Shape;
  const double line = 1.4;
  cairo_set_line_width(cr, line);
  const double cx = x + w / 2;
  const double cy = y + h / 2;
  // Half the line's width is taken off so that a stroked circle's outer edge touches the box: 15
  // by 15 points gives 7.5 - 0.7 = 6.8.
  const double r = std::min(w, h) / 2 - line / 2;
  switch (shape) {
    case Shape::ring:
      cairo_arc(cr, cx, cy, r, 0, 2 * std::numbers::pi);
      cairo_stroke(cr);
      cairo_arc(cr, cx, cy, r * 0.35, 0, 2 * std::numbers::pi);
      cairo_fill(cr);
      break;
    case Shape::disc:
      cairo_arc(cr, cx, cy, r, 0, 2 * std::numbers::pi);
      cairo_fill(cr);
      break;
    case Shape::square:
      roundedRect(cr, x + line / 2, y + line / 2, w - line, h - line, 3);
      cairo_stroke(cr);
      cairo_rectangle(cr, x + w * 0.3, y + h * 0.3, w * 0.4, h * 0.4);
      cairo_fill(cr);
      break;
    case Shape::triangle:
      cairo_move_to(cr, cx, y + line);
      cairo_line_to(cr, x + w - line, y + h - line);
      cairo_line_to(cr, x + line, y + h - line);
      cairo_close_path(cr);
      cairo_stroke(cr);
      break;
    case Shape::bars:
      // Four bars standing on the foot, 0.35, 0.55, 0.75 and 0.95 of the height. The last one ends
      // at (3 * 1.45 + 1) / 5.5, about 0.97 of the width, so the row stays in its box. One fill
      // paints them together.
      for (int i = 0; i < 4; ++i) {
        const double bw = w / 5.5;
        const double bh = h * (0.35 + 0.2 * i);
        cairo_rectangle(cr, x + i * bw * 1.45, y + h - bh, bw, bh);
      }
      cairo_fill(cr);
      break;
    case Shape::wifi:
      // Three arcs around a point near the foot, each spanning the quarter turn that faces up,
      // since angles run clockwise with y down. At a height of 15 the largest radius is 13.5,
      // which reaches 0.1 below the box's top.
      for (int i = 1; i <= 3; ++i) {
        cairo_new_sub_path(cr);
        cairo_arc(cr, cx, y + h - line, h * 0.3 * i, std::numbers::pi * 1.25, std::numbers::pi * 1.75);
        cairo_stroke(cr);
      }
      cairo_arc(cr, cx, y + h - line, line, 0, 2 * std::numbers::pi);
      cairo_fill(cr);
      break;
    case Shape::battery:
      // The body stops about 3 points short of the right edge to leave room for the small terminal
      // drawn last.
      roundedRect(cr, x + line / 2, y + h * 0.25, w - 3 - line, h * 0.5, 2.5);
      cairo_stroke(cr);
      // The charge is a fixed 0.7 of the inner width; no real level is passed in.
      cairo_rectangle(cr, x + 2.2, y + h * 0.25 + 1.7, (w - 5.5) * 0.7, h * 0.5 - 3.4);
      cairo_rectangle(cr, x + w - 2.2, y + h * 0.4, 1.6, h * 0.2);
      cairo_fill(cr);
      break;
    case Shape::toggles:
      for (int i = 0; i < 2; ++i) {
        const double ty = y + h * (0.15 + 0.45 * i);
        roundedRect(cr, x + line / 2, ty, w - line, h * 0.38, h * 0.19);
        cairo_stroke(cr);
        // The upper knob sits on the left and the lower one on the right, so the pair reads as one
        // switch off and one on.
        cairo_arc(cr, i == 0 ? x + w * 0.3 : x + w * 0.7, ty + h * 0.19, h * 0.12, 0, 2 * std::numbers::pi);
        cairo_fill(cr);
      }
      break;
    case Shape::letter: {
      cairo_arc(cr, cx, cy, r, 0, 2 * std::numbers::pi);
      cairo_stroke(cr);
      cairo_select_font_face(cr, platform::Font::kFamily, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
      cairo_set_font_size(cr, h * 0.6);
      cairo_text_extents_t extents{};
      const std::string text = letter.empty() ? "?" : letter;
      cairo_text_extents(cr, text.c_str(), &extents);
      // Centres the letter's ink rather than its advance box, by taking out the bearings. With a
      // width of 8 and a bearing of 1 the pen starts at cx - 5 and the ink at cx - 4, so it ends
      // at cx + 4.
      cairo_move_to(cr, cx - extents.width / 2 - extents.x_bearing, cy - extents.height / 2 - extents.y_bearing);
      cairo_show_text(cr, text.c_str());
      break;
    }
    case Shape::chevron:
      cairo_set_line_width(cr, 1.6);
      cairo_move_to(cr, x + w * 0.3, y + h * 0.2);
      cairo_line_to(cr, x + w * 0.65, cy);
      cairo_line_to(cr, x + w * 0.3, y + h * 0.8);
      cairo_stroke(cr);
      break;
  }
}

std::shared_ptr<platform::Image> canvasFor(platform::Size size, double scale) {
  // A scale that is zero, negative, infinite or NaN becomes 1. shape() therefore reads the scale
  // back from the image instead of using its own argument.
  const double s = std::isfinite(scale) && scale > 0 ? scale : 1;
  // Clamped before use, while still a double, because converting a double that doesn't fit an int
  // is undefined. A 22-point side at scale 2 gives 44 pixels.
  const int width = static_cast<int>(std::clamp(std::round(size.width * s), 0.0, 16384.0));
  const int height = static_cast<int>(std::clamp(std::round(size.height * s), 0.0, 16384.0));
  return platform::Image::make(width, height, s);
}

}  // namespace

platform::ImageRef BarGlyphs::shape(Shape shape, double inkWidth, platform::Size size, double scale,
                                    const std::string& letter) {
  auto image = canvasFor(size, scale);
  if (image->isEmpty()) return image;
  // Leaves at least 2 points clear above and below in low items: a height of 24 gives the full 15,
  // a height of 16 gives 12.
  const double h = std::min(kInkHeight, size.height - 4);
  // The inner maximum keeps the upper bound from falling below 1, since std::clamp is undefined
  // when its bounds are crossed.
  const double w = std::clamp(inkWidth, 1.0, std::max(size.width, 1.0));
  {
    // Lives in its own block so that its destructor has flushed the drawing before the image is
    // returned.
    Ink ink(*image, image->scale());
    // Whole points, so the ink starts on the same pixel on every bar.
    const double x = std::floor((size.width - w) / 2);
    const double y = std::floor((size.height - h) / 2);
    drawShape(ink.cr(), shape, x, y, w, h, letter);
  }
  return image;
}

platform::ImageRef BarGlyphs::centred(const platform::Image& glyph, platform::Size size, double scale) {
  platform::Canvas canvas(static_cast<int>(std::round(size.width * scale)), static_cast<int>(std::round(size.height * scale)),
                          scale);
  const platform::Size own = glyph.size();
  // A glyph larger than the item gets a negative origin and so overhangs on both sides; it is not
  // scaled down.
  canvas.drawImage(glyph, platform::Rect::make(std::floor((size.width - own.width) / 2),
                                               std::floor((size.height - own.height) / 2), own.width, own.height));
  return canvas.finish();
}

platform::ImageRef BarGlyphs::title(const std::string& text, platform::Size size, double scale) {
  auto image = canvasFor(size, scale);
  if (image->isEmpty()) return image;
  platform::Canvas canvas(image);
  platform::Font font{kTitleSize, platform::FontWeight::regular};
  auto metrics = platform::Canvas::measureText(text, font);
  // A title wider than its item (a later time than the sample it was sized for) is made smaller
  // rather than cut.
  if (metrics.width > size.width && metrics.width > 0) {
    // Rounded down to a tenth of a point, so that rounding can't make the title wider again. A
    // 60-point title in a 50-point item goes from 13 to 10.8. The second measuring is needed
    // because the centring below uses the new width, ascent and descent.
    font.size = std::max(1.0, std::floor(font.size * size.width / metrics.width * 10) / 10);
    metrics = platform::Canvas::measureText(text, font);
  }
  const double x = std::floor((size.width - metrics.width) / 2);
  // Puts the middle of the span from ascent to descent at half height. A height of 24 with an
  // ascent of 12 and a descent of 3 gives 16.5, rounded to 17.
  const double baseline = std::round(size.height / 2 + (metrics.ascent - metrics.descent) / 2);
  canvas.drawText(text, platform::Point{x, baseline}, font, platform::Color::black());
  return canvas.finish();
}

double BarGlyphs::titleWidth(const std::string& text) {
  // Rounded up, so an item of this width never makes title() shrink the same text: 41.2 becomes
  // 42.
  return std::ceil(platform::Canvas::measureText(text, platform::Font{kTitleSize, platform::FontWeight::regular}).width);
}

BarGlyphs::Shape BarGlyphs::shapeFor(std::size_t index) {
  // The array's length is tied to the constant callers see, so both must change together; a
  // missing entry would silently become a ring, the enum's first value. Index 6 starts over with
  // the ring, and 7 gives bars.
  static constexpr std::array<Shape, kShapesInTurn> kCycle{Shape::ring, Shape::bars, Shape::square,
                                               Shape::triangle, Shape::disc, Shape::letter};
  return kCycle[index % kCycle.size()];
}

const char* BarGlyphs::name(Shape shape) {
  switch (shape) {
    case Shape::ring: return "ring";
    case Shape::disc: return "disc";
    case Shape::square: return "square";
    case Shape::triangle: return "triangle";
    case Shape::bars: return "bars";
    case Shape::wifi: return "wifi";
    case Shape::battery: return "battery";
    case Shape::toggles: return "toggles";
    case Shape::letter: return "letter";
    case Shape::chevron: return "chevron";
  }
  // Reached just for a value outside the enum. With no default case above, compilers can warn when
  // a new shape has no name.
  return "glyph";
}

}  // namespace sim
