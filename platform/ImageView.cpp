#include "platform/ImageView.h"

#include "platform/Canvas.h"

#include <algorithm>

namespace platform {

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
  if (!image_->isTemplate) {
    canvas.drawImage(*image_->image, dest);
    return;
  }
  const Color tint = TableRowView::backgroundStyleOf(*this) == BackgroundStyle::emphasized
                         ? Appearance::resolve(NamedColor::alternateSelectedControlText, effectiveAppearance())
                         : tint_.value_or(NamedColor::label).resolve(effectiveAppearance());
  canvas.drawImageTinted(*image_->image, dest, tint);
}

std::string ImageView::describe() const {
  std::string out = View::describe();
  if (!image_) return out + " no image";
  return out + (image_->symbolName.empty() ? " image" : " symbol=" + image_->symbolName);
}

}  // namespace platform
