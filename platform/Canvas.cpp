#include "platform/Canvas.h"

#include "platform/ColorConversion.h"
#include "platform/DrawingAppearance.h"
#include "platform/ImageDrawing.h"
#include "platform/TextShaping.h"

#include <algorithm>
#include <cairo.h>
#include <cstdint>
#include <cstring>
#include <cmath>
#include <numbers>
#include <pango/pangocairo.h>
#include <string>
#include <unordered_map>

namespace platform {
namespace {

bool isFinite(const Rect& rect) {
  return std::isfinite(rect.minX()) && std::isfinite(rect.minY()) && std::isfinite(rect.width()) &&
         std::isfinite(rect.height());
}

void setColor(cairo_t* cr, Color color) { cairo_set_source_rgba(cr, color.red, color.green, color.blue, color.alpha); }

void roundedPath(cairo_t* cr, const Rect& rect, double radius) {
  const double r = std::clamp(std::isfinite(radius) ? radius : 0.0, 0.0, std::min(rect.width(), rect.height()) / 2);
  if (r <= 0) {
    cairo_rectangle(cr, rect.minX(), rect.minY(), rect.width(), rect.height());
    return;
  }
  constexpr double kQuarter = std::numbers::pi / 2;
  cairo_new_sub_path(cr);
  cairo_arc(cr, rect.maxX() - r, rect.minY() + r, r, -kQuarter, 0);
  cairo_arc(cr, rect.maxX() - r, rect.maxY() - r, r, 0, kQuarter);
  cairo_arc(cr, rect.minX() + r, rect.maxY() - r, r, kQuarter, 2 * kQuarter);
  cairo_arc(cr, rect.minX() + r, rect.minY() + r, r, 2 * kQuarter, 3 * kQuarter);
  cairo_close_path(cr);
}

// Maps a picture's own space (w x h units, rows top-first) onto `dest` so that it stands
// upright whichever way y runs in the current space.
void placeUpright(cairo_t* cr, const Rect& dest, double width, double height) {
  cairo_matrix_t matrix;
  cairo_get_matrix(cr, &matrix);
  const bool yUp = matrix.yy < 0;
  cairo_translate(cr, dest.minX(), yUp ? dest.maxY() : dest.minY());
  cairo_scale(cr, dest.width() / width, (yUp ? -dest.height() : dest.height()) / height);
}

// A picture that draws itself, drawn afresh for `dest` at this scale in the drawing appearance.
ImageRef drawnFor(const Image& image, const Rect& dest, double scale) {
  return image.drawing()->render(dest.size, scale, DrawingAppearance::current());
}

}  // namespace

Canvas::SavedState::SavedState(Canvas& canvas) : canvas_(canvas) {
  if (canvas_.isDrawing()) cairo_save(canvas_.cr_);
}

Canvas::SavedState::~SavedState() {
  if (canvas_.isDrawing()) cairo_restore(canvas_.cr_);
}

Canvas::Canvas(int pixelWidth, int pixelHeight, double scale, ColorSpace colorSpace)
    : Canvas(Image::make(pixelWidth, pixelHeight, scale, colorSpace)) {}

Canvas::Canvas(std::shared_ptr<Image> target) : image_(std::move(target)), scale_(image_->scale()) {
  surface_ = cairo_image_surface_create_for_data(image_->mutableData(), CAIRO_FORMAT_ARGB32, image_->width(),
                                                 image_->height(), static_cast<int>(image_->bytesPerRow()));
  cr_ = cairo_create(surface_);
  cairo_scale(cr_, scale_, scale_);
}

Canvas::~Canvas() {
  if (cr_) cairo_destroy(cr_);
  if (surface_) cairo_surface_destroy(surface_);
}

Size Canvas::size() const { return image_->size(); }

void Canvas::fillRect(const Rect& rect, Color color) {
  if (!isDrawing() || !isFinite(rect) || rect.isEmpty()) return;
  setColor(cr_, color);
  cairo_rectangle(cr_, rect.minX(), rect.minY(), rect.width(), rect.height());
  cairo_fill(cr_);
}

void Canvas::clearRect(const Rect& rect) {
  if (!isDrawing() || !isFinite(rect) || rect.isEmpty()) return;
  cairo_save(cr_);
  cairo_set_operator(cr_, CAIRO_OPERATOR_CLEAR);
  cairo_rectangle(cr_, rect.minX(), rect.minY(), rect.width(), rect.height());
  cairo_fill(cr_);
  cairo_restore(cr_);
}

void Canvas::clearRoundedRect(const Rect& rect, double radius) {
  if (!isDrawing() || !isFinite(rect) || rect.isEmpty()) return;
  cairo_save(cr_);
  cairo_set_operator(cr_, CAIRO_OPERATOR_CLEAR);
  roundedPath(cr_, rect, radius);
  cairo_fill(cr_);
  cairo_restore(cr_);
}

void Canvas::strokeRect(const Rect& rect, Color color, double lineWidth) {
  if (!isDrawing() || !isFinite(rect) || !std::isfinite(lineWidth) || lineWidth <= 0) return;
  setColor(cr_, color);
  cairo_set_line_width(cr_, lineWidth);
  cairo_rectangle(cr_, rect.minX(), rect.minY(), rect.width(), rect.height());
  cairo_stroke(cr_);
}

void Canvas::strokeLine(Point from, Point to, Color color, double lineWidth) {
  if (!isDrawing() || !std::isfinite(lineWidth) || lineWidth <= 0) return;
  if (!std::isfinite(from.x) || !std::isfinite(from.y) || !std::isfinite(to.x) || !std::isfinite(to.y)) return;
  setColor(cr_, color);
  cairo_set_line_width(cr_, lineWidth);
  cairo_move_to(cr_, from.x, from.y);
  cairo_line_to(cr_, to.x, to.y);
  cairo_stroke(cr_);
}

void Canvas::fillRoundedRect(const Rect& rect, double radius, Color color) {
  if (!isDrawing() || !isFinite(rect) || rect.isEmpty()) return;
  setColor(cr_, color);
  roundedPath(cr_, rect, radius);
  cairo_fill(cr_);
}

void Canvas::fillTriangle(Point a, Point b, Point c, Color color) {
  if (!isDrawing()) return;
  for (const Point p : {a, b, c}) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return;
  }
  setColor(cr_, color);
  cairo_move_to(cr_, a.x, a.y);
  cairo_line_to(cr_, b.x, b.y);
  cairo_line_to(cr_, c.x, c.y);
  cairo_close_path(cr_);
  cairo_fill(cr_);
}

void Canvas::strokeRoundedRect(const Rect& rect, double radius, Color color, double lineWidth) {
  if (!isDrawing() || !isFinite(rect) || rect.isEmpty() || !std::isfinite(lineWidth) || lineWidth <= 0) return;
  setColor(cr_, color);
  cairo_set_line_width(cr_, lineWidth);
  roundedPath(cr_, rect, radius);
  cairo_stroke(cr_);
}

void Canvas::fillOval(const Rect& rect, Color color) {
  if (!isDrawing() || !isFinite(rect) || rect.isEmpty()) return;
  // The restore brings back the source too, so the colour is set after it.
  cairo_save(cr_);
  cairo_translate(cr_, rect.midX(), rect.midY());
  cairo_scale(cr_, rect.width() / 2, rect.height() / 2);
  cairo_arc(cr_, 0, 0, 1, 0, 2 * std::numbers::pi);
  cairo_restore(cr_);
  setColor(cr_, color);
  cairo_fill(cr_);
}

void Canvas::strokeArc(Point center, double radius, double startRadians, double endRadians, Color color,
                       double lineWidth, bool roundCaps, bool clockwise) {
  if (!isDrawing() || !std::isfinite(center.x) || !std::isfinite(center.y) || !std::isfinite(radius) || radius <= 0 ||
      !std::isfinite(startRadians) || !std::isfinite(endRadians) || !std::isfinite(lineWidth) || lineWidth <= 0) {
    return;
  }
  cairo_save(cr_);
  setColor(cr_, color);
  cairo_set_line_width(cr_, lineWidth);
  cairo_set_line_cap(cr_, roundCaps ? CAIRO_LINE_CAP_ROUND : CAIRO_LINE_CAP_BUTT);
  cairo_new_path(cr_);
  if (clockwise) {
    cairo_arc_negative(cr_, center.x, center.y, radius, startRadians, endRadians);
  } else {
    cairo_arc(cr_, center.x, center.y, radius, startRadians, endRadians);
  }
  cairo_stroke(cr_);
  cairo_restore(cr_);
}

void Canvas::drawImageTinted(const Image& image, const Rect& dest, Color color) {
  if (!isDrawing() || image.isEmpty() || !isFinite(dest) || dest.isEmpty()) return;
  if (image.drawing()) {
    if (const auto drawn = drawnFor(image, dest, scale_)) drawImageTinted(*drawn, dest, color);
    return;
  }
  cairo_surface_t* mask = cairo_image_surface_create_for_data(const_cast<std::uint8_t*>(image.data()),
                                                              CAIRO_FORMAT_ARGB32, image.width(), image.height(),
                                                              static_cast<int>(image.bytesPerRow()));
  cairo_save(cr_);
  cairo_rectangle(cr_, dest.minX(), dest.minY(), dest.width(), dest.height());
  cairo_clip(cr_);
  placeUpright(cr_, dest, image.width(), image.height());
  setColor(cr_, color);
  cairo_mask_surface(cr_, mask, 0, 0);
  cairo_restore(cr_);
  cairo_surface_destroy(mask);
}

void Canvas::drawImage(const Image& image, const Rect& dest, double alpha) {
  drawImage(image, Rect::make(0, 0, image.width(), image.height()), dest, alpha);
}

void Canvas::drawImage(const Image& image, const Rect& sourcePixels, const Rect& dest, double alpha) {
  if (!isDrawing() || image.isEmpty() || !isFinite(dest) || dest.isEmpty() || !isFinite(sourcePixels)) return;
  const Rect source = sourcePixels.intersection(Rect::make(0, 0, image.width(), image.height()));
  if (source.isEmpty()) return;
  if (image.drawing()) {
    // The whole picture is drawn for the size the source part would have, then that part taken.
    const Size whole{dest.width() * image.width() / source.width(), dest.height() * image.height() / source.height()};
    const auto drawn = drawnFor(image, Rect{dest.origin, whole}, scale_);
    if (!drawn) return;
    const double across = drawn->width() / static_cast<double>(image.width());
    const double down = drawn->height() / static_cast<double>(image.height());
    drawImage(*drawn, Rect::make(source.minX() * across, source.minY() * down, source.width() * across, source.height() * down),
              dest, alpha);
    return;
  }
  if (ColorConversion::converts(image.colorSpace(), image_->colorSpace())) {
    // Only the pixels the source rectangle reaches are converted, then drawn as they are.
    const int left = static_cast<int>(std::floor(source.minX()));
    const int top = static_cast<int>(std::floor(source.minY()));
    const platform::PixelRect reached{left, top, static_cast<int>(std::ceil(source.maxX())) - left,
                                      static_cast<int>(std::ceil(source.maxY())) - top};
    const auto converted = ColorConversion::convertedPart(image, reached, image_->colorSpace());
    drawImage(*converted, source.offsetBy(-left, -top), dest, alpha);
    return;
  }
  // cairo only reads from the picture it is given here.
  cairo_surface_t* whole = cairo_image_surface_create_for_data(const_cast<std::uint8_t*>(image.data()),
                                                               CAIRO_FORMAT_ARGB32, image.width(), image.height(),
                                                               static_cast<int>(image.bytesPerRow()));
  // A sub-surface keeps filtering from reaching pixels outside the source rectangle.
  cairo_surface_t* part =
      cairo_surface_create_for_rectangle(whole, source.minX(), source.minY(), source.width(), source.height());
  cairo_save(cr_);
  cairo_rectangle(cr_, dest.minX(), dest.minY(), dest.width(), dest.height());
  cairo_clip(cr_);
  placeUpright(cr_, dest, source.width(), source.height());
  cairo_set_source_surface(cr_, part, 0, 0);
  cairo_pattern_set_extend(cairo_get_source(cr_), CAIRO_EXTEND_PAD);
  cairo_pattern_set_filter(cairo_get_source(cr_), CAIRO_FILTER_GOOD);
  cairo_paint_with_alpha(cr_, std::isfinite(alpha) ? std::clamp(alpha, 0.0, 1.0) : 1.0);
  cairo_restore(cr_);
  cairo_surface_destroy(part);
  cairo_surface_destroy(whole);
}

namespace {

// Text laid out for drawing and measuring, per thread so that a hit takes no lock. Layouts ask each
// label its size many times over (every level of a nested stack does), and views draw the same
// labels every frame, while the answer for a text in a font never changes: lay each out once.
// Cleared when it grows large, since a wrap measures many one-off prefixes.
class ShapedTextCache {
 public:
  static ShapedTextCache& current() {
    thread_local ShapedTextCache cache;
    return cache;
  }

  TextMetrics metrics(std::string_view text, const Font& font) {
    Key key = keyOf(text, font);
    if (const auto found = metrics_.find(key); found != metrics_.end()) return found->second;
    TextMetrics measured = TextShaping::fontMetrics(font);
    if (!text.empty()) {
      const TextShaping::Layout& layout = this->layout(key, font);
      // Pango spaces characters apart but not after the last; the width counts the spacing
      // after every character, as the font's `kern` promises.
      measured.width = TextShaping::width(layout.get()) + key.kern;
    }
    if (metrics_.size() >= kMetricsCap) metrics_.clear();
    metrics_.emplace(std::move(key), measured);
    return measured;
  }

  PangoLayout* layout(std::string_view text, const Font& font) { return layout(keyOf(text, font), font).get(); }

 private:
  struct Key {
    double size;
    FontWeight weight;
    double kern;
    bool italic;
    bool monospace;
    std::string text;
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    std::size_t operator()(const Key& key) const {
      std::size_t hash = std::hash<std::string>{}(key.text);
      for (const double part : {key.size, key.kern, static_cast<double>(key.weight), key.italic ? 1.0 : 0.0,
                                key.monospace ? 1.0 : 0.0}) {
        hash ^= std::hash<double>{}(part) + 0x9E3779B97F4A7C15ULL + (hash << 6) + (hash >> 2);
      }
      return hash;
    }
  };
  // Widths are small; a layout holds its glyphs, so fewer of those are kept.
  static constexpr std::size_t kMetricsCap = 1 << 14;
  static constexpr std::size_t kLayoutCap = 1 << 11;

  // Sizes and kerns that the layout treats alike share one entry.
  static Key keyOf(std::string_view text, const Font& font) {
    return Key{std::isfinite(font.size) && font.size > 0 ? font.size : 13, font.weight,
               std::isfinite(font.kern) ? font.kern : 0, font.italic, font.monospace, std::string(text)};
  }

  const TextShaping::Layout& layout(const Key& key, const Font& font) {
    if (const auto found = layouts_.find(key); found != layouts_.end()) return found->second;
    if (layouts_.size() >= kLayoutCap) layouts_.clear();
    return layouts_.emplace(key, TextShaping::makeLine(TextShaping::validUtf8(key.text), font)).first->second;
  }

  std::unordered_map<Key, TextMetrics, KeyHash> metrics_;
  std::unordered_map<Key, TextShaping::Layout, KeyHash> layouts_;
};

}  // namespace

void Canvas::drawText(std::string_view text, Point baseline, const Font& font, Color color) {
  if (!isDrawing() || text.empty() || !std::isfinite(baseline.x) || !std::isfinite(baseline.y)) return;
  const TextShaping::Guard guard;
  PangoLayout* layout = ShapedTextCache::current().layout(text, font);
  PangoLayoutLine* line = pango_layout_get_line_readonly(layout, 0);
  if (!line) return;
  cairo_save(cr_);
  setColor(cr_, color);
  cairo_translate(cr_, baseline.x, baseline.y);
  // Glyphs rise above the baseline whichever way y runs.
  if (!isFlipped()) cairo_scale(cr_, 1, -1);
  cairo_move_to(cr_, 0, 0);
  pango_cairo_show_layout_line(cr_, line);
  cairo_restore(cr_);
}

void Canvas::drawTextAt(std::string_view text, Point origin, const Font& font, Color color) {
  if (!isDrawing() || text.empty()) return;
  const TextMetrics metrics = measureText(text, font);
  drawText(text, Point{origin.x, origin.y + (isFlipped() ? metrics.ascent : metrics.descent)}, font, color);
}

TextMetrics Canvas::measureText(std::string_view text, const Font& font) {
  return ShapedTextCache::current().metrics(text, font);
}

Color Canvas::colorAt(Point point) const {
  if (!isDrawing() || !std::isfinite(point.x) || !std::isfinite(point.y)) return Color::clear();
  // Inside a layer the drawing so far is the layer's own picture.
  cairo_surface_t* target = cairo_get_group_target(cr_);
  if (!target || cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE) return Color::clear();
  cairo_surface_flush(target);
  double x = point.x, y = point.y;
  cairo_user_to_device(cr_, &x, &y);
  double offsetX = 0, offsetY = 0;
  cairo_surface_get_device_offset(target, &offsetX, &offsetY);
  const double px = std::floor(x + offsetX), py = std::floor(y + offsetY);
  const int width = cairo_image_surface_get_width(target);
  const int height = cairo_image_surface_get_height(target);
  if (px < 0 || py < 0 || px >= width || py >= height) return Color::clear();
  const unsigned char* row = cairo_image_surface_get_data(target) +
                             static_cast<std::ptrdiff_t>(py) * cairo_image_surface_get_stride(target);
  std::uint32_t pixel = 0;
  std::memcpy(&pixel, row + static_cast<std::ptrdiff_t>(px) * 4, sizeof pixel);
  const double alpha = static_cast<double>(pixel >> 24) / 255.0;
  if (alpha <= 0) return Color::clear();
  const auto channel = [&](int shift) { return std::min(1.0, static_cast<double>((pixel >> shift) & 0xFF) / 255.0 / alpha); };
  return Color{channel(16), channel(8), channel(0), alpha};
}

Rect Canvas::clipBounds() const {
  if (!isDrawing()) return Rect{};
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  cairo_clip_extents(cr_, &x1, &y1, &x2, &y2);
  return Rect::make(x1, y1, std::max(0.0, x2 - x1), std::max(0.0, y2 - y1));
}

void Canvas::clip(const Rect& rect) {
  if (!isDrawing() || !isFinite(rect)) return;
  cairo_rectangle(cr_, rect.minX(), rect.minY(), std::max(rect.width(), 0.0), std::max(rect.height(), 0.0));
  cairo_clip(cr_);
}

void Canvas::clipRoundedRect(const Rect& rect, double radius) {
  if (!isDrawing() || !isFinite(rect)) return;
  if (rect.isEmpty()) {
    clip(rect);
    return;
  }
  roundedPath(cr_, rect, radius);
  cairo_clip(cr_);
}

void Canvas::beginLayer() {
  if (isDrawing()) cairo_push_group(cr_);
}

void Canvas::endLayer(double alpha) {
  if (!isDrawing()) return;
  cairo_pop_group_to_source(cr_);
  cairo_paint_with_alpha(cr_, std::isfinite(alpha) ? std::clamp(alpha, 0.0, 1.0) : 1.0);
}

void Canvas::endLayerMasked(const Image& mask, const Rect& dest, Sampling sampling) {
  if (!isDrawing()) return;
  if (mask.drawing() && !mask.isEmpty() && isFinite(dest) && !dest.isEmpty()) {
    if (const auto drawn = drawnFor(mask, dest, scale_)) return endLayerMasked(*drawn, dest, sampling);
  }
  cairo_pattern_t* group = cairo_pop_group(cr_);
  if (mask.isEmpty() || !isFinite(dest) || dest.isEmpty()) {
    cairo_pattern_destroy(group);
    return;
  }
  cairo_surface_t* alpha = cairo_image_surface_create_for_data(const_cast<std::uint8_t*>(mask.data()),
                                                               CAIRO_FORMAT_ARGB32, mask.width(), mask.height(),
                                                               static_cast<int>(mask.bytesPerRow()));
  cairo_save(cr_);
  cairo_set_source(cr_, group);
  // The clip keeps the padded edge of the mask from reaching past `dest`.
  cairo_rectangle(cr_, dest.minX(), dest.minY(), dest.width(), dest.height());
  cairo_clip(cr_);
  placeUpright(cr_, dest, mask.width(), mask.height());
  cairo_pattern_t* maskPattern = cairo_pattern_create_for_surface(alpha);
  cairo_pattern_set_extend(maskPattern, CAIRO_EXTEND_PAD);
  cairo_pattern_set_filter(maskPattern, sampling == Sampling::nearest ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_GOOD);
  cairo_mask(cr_, maskPattern);
  cairo_restore(cr_);
  cairo_pattern_destroy(maskPattern);
  cairo_surface_destroy(alpha);
  cairo_pattern_destroy(group);
}

void Canvas::translate(double dx, double dy) {
  if (!isDrawing() || !std::isfinite(dx) || !std::isfinite(dy)) return;
  cairo_translate(cr_, dx, dy);
}

void Canvas::flip(double height) {
  if (!isDrawing() || !std::isfinite(height)) return;
  cairo_translate(cr_, 0, height);
  cairo_scale(cr_, 1, -1);
}

bool Canvas::isFlipped() const {
  if (!isDrawing()) return true;
  // The device space runs down; a space whose y axis maps upward is the unflipped one.
  cairo_matrix_t matrix;
  cairo_get_matrix(cr_, &matrix);
  return matrix.yy >= 0;
}

ImageRef Canvas::finish() {
  if (cr_) {
    cairo_destroy(cr_);
    cr_ = nullptr;
  }
  if (surface_) {
    cairo_surface_flush(surface_);
    cairo_surface_finish(surface_);
    cairo_surface_destroy(surface_);
    surface_ = nullptr;
  }
  return image_;
}

}  // namespace platform
