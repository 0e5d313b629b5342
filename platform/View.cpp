#include "platform/View.h"

#include "platform/Canvas.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace platform {
namespace {

// Beyond this a picture is certainly a bad frame, not a view anyone means to see.
constexpr double kLargestPixelSide = 16384;

}  // namespace

View::View(const Rect& frame) : frame_(frame) {}

View::~View() = default;

View& View::addSubview(std::unique_ptr<View> view) {
  assert(view && !view->superview_ && "a view the caller owns has no superview");
  view->superview_ = this;
  subviews_.push_back(std::move(view));
  return *subviews_.back();
}

std::unique_ptr<View> View::removeFromSuperview() {
  if (!superview_) return nullptr;
  auto& siblings = superview_->subviews_;
  const auto it = std::find_if(siblings.begin(), siblings.end(), [&](const auto& child) { return child.get() == this; });
  if (it == siblings.end()) return nullptr;
  std::unique_ptr<View> self = std::move(*it);
  siblings.erase(it);
  superview_ = nullptr;
  return self;
}

Rect View::canvasRect(const Rect& inBounds) const {
  const double x = inBounds.minX() - boundsOrigin_.x;
  if (isFlipped()) return Rect::make(x, inBounds.minY() - boundsOrigin_.y, inBounds.width(), inBounds.height());
  const double top = frame_.height() - (inBounds.maxY() - boundsOrigin_.y);
  return Rect::make(x, top, inBounds.width(), inBounds.height());
}

ImageRef View::renderToImage(double scale) {
  if (!std::isfinite(scale) || scale <= 0) return nullptr;
  const double width = std::ceil(frame_.width() * scale);
  const double height = std::ceil(frame_.height() * scale);
  if (!(width >= 1 && height >= 1) || width > kLargestPixelSide || height > kLargestPixelSide) return nullptr;
  Canvas canvas(static_cast<int>(width), static_cast<int>(height), scale);
  drawTree(canvas);
  return canvas.finish();
}

void View::drawTree(Canvas& canvas) {
  auto saved = canvas.save();
  canvas.clip(Rect::make(0, 0, frame_.width(), frame_.height()));
  draw(canvas);
  for (const auto& child : subviews_) {
    if (child->isHidden()) continue;
    const Rect place = canvasRect(child->frame());
    auto childSaved = canvas.save();
    canvas.translate(place.minX(), place.minY());
    child->drawTree(canvas);
  }
}

void View::draw(Canvas&) {}

}  // namespace platform
