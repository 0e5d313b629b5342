#include "platform/ImageView.h"

#include "platform/Canvas.h"

#include <algorithm>
#include <cstdlib>
#include <optional>

namespace platform {
namespace {

// A glyph's own edge pixels differ a little in colour after resampling and rounding.
constexpr int kInkTolerance = 24;
// Below this alpha a pixel is the glyph's soft edge or its clear ground, not its ink.
constexpr int kInkAlpha = 96;
// The sampling grid's side: a photograph is told apart long before, a glyph is small anyway.
constexpr int kMostSamplesPerSide = 96;

}  // namespace

bool isOneInkGlyph(const Image& image) {
  if (image.isEmpty()) return false;
  const int stepX = std::max(1, image.width() / kMostSamplesPerSide);
  const int stepY = std::max(1, image.height() / kMostSamplesPerSide);
  bool clearGround = false;
  std::optional<Pixel> ink;
  for (int y = 0; y < image.height(); y += stepY) {
    for (int x = 0; x < image.width(); x += stepX) {
      const Pixel p = image.pixel(x, y);
      if (p.a == 0) clearGround = true;
      if (p.a < kInkAlpha) continue;
      // Compare straight colours: the pixels are premultiplied.
      const Pixel straight{static_cast<std::uint8_t>(p.b * 255 / p.a), static_cast<std::uint8_t>(p.g * 255 / p.a),
                           static_cast<std::uint8_t>(p.r * 255 / p.a), 255};
      if (!ink) {
        ink = straight;
        continue;
      }
      if (std::abs(straight.r - ink->r) > kInkTolerance || std::abs(straight.g - ink->g) > kInkTolerance ||
          std::abs(straight.b - ink->b) > kInkTolerance) {
        return false;
      }
    }
  }
  return clearGround && ink.has_value();
}

void drawImageOnBackground(Canvas& canvas, const Image& image, const Rect& dest, BackgroundStyle style, double alpha) {
  if (style == BackgroundStyle::emphasized && isOneInkGlyph(image)) {
    canvas.drawImageTinted(image, dest, Color::white(alpha));
    return;
  }
  canvas.drawImage(image, dest, alpha);
}

ImageView::ImageView(std::optional<Icon> image) : image_(std::move(image)) { setFrameSize(intrinsicContentSize()); }

Size ImageView::intrinsicContentSize() const {
  if (!image_ || !image_->image) return Size{kNoIntrinsicMetric, kNoIntrinsicMetric};
  return image_->size();
}

void ImageView::draw(Canvas& canvas) {
  auto fromTop = canvas.save();
  canvas.runDown(frame().height());
  if (!image_ || !image_->image || image_->image->isEmpty()) return;
  const Size natural = image_->size();
  const Size box = frame().size;
  Size size = natural;
  if (scaling_ == ImageScaling::axesIndependently) {
    size = box;
  } else if (scaling_ != ImageScaling::none) {
    double factor = std::min(box.width / natural.width, box.height / natural.height);
    if (scaling_ == ImageScaling::proportionallyDown) factor = std::min(factor, 1.0);
    size = Size{natural.width * factor, natural.height * factor};
  }
  const Rect dest = Rect::make((box.width - size.width) / 2, (box.height - size.height) / 2, size.width, size.height);
  const BackgroundStyle style = TableRowView::backgroundStyleOf(*this);
  if (image_->isTemplate) {
    const Color tint = style == BackgroundStyle::emphasized
                           ? Appearance::resolve(NamedColor::alternateSelectedControlText, effectiveAppearance())
                           : tint_.value_or(NamedColor::label).resolve(effectiveAppearance());
    canvas.drawImageTinted(*image_->image, dest, tint);
  } else {
    drawImageOnBackground(canvas, *image_->image, dest, style);
  }
}

std::string ImageView::describe() const {
  std::string out = View::describe();
  if (!image_) return out + " no image";
  return out + (image_->symbolName.empty() ? " image" : " symbol=" + image_->symbolName);
}

}  // namespace platform
