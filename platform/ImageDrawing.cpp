#include "platform/ImageDrawing.h"

#include "platform/Canvas.h"
#include "platform/DrawingAppearance.h"

#include <algorithm>
#include <cmath>

namespace platform {
namespace {

// Past this a destination draws nothing, as no display has such a side.
constexpr double kLargestDrawnSide = 16384;

// Pixels read outside a draw, kept per appearance and accent; the oldest go past this.
constexpr std::size_t kMostDrawnKept = 16;

bool positiveLength(double value) { return std::isfinite(value) && value > 0; }

}  // namespace

ImageDrawing::ImageDrawing(Size size, Orientation orientation, Handler handler)
    : size_(size), orientation_(orientation), handler_(std::move(handler)) {}

ImageRef ImageDrawing::make(Size size, Orientation orientation, Handler handler) {
  if (!positiveLength(size.width) || !positiveLength(size.height) || size.width > kLargestDrawnSide ||
      size.height > kLargestDrawnSide) {
    return Image::make(0, 0);
  }
  // Its pixel grid is the one a reader sees: whole points at scale 1.
  auto image = std::make_shared<Image>(0, 0);
  image->width_ = static_cast<int>(std::ceil(size.width));
  image->height_ = static_cast<int>(std::ceil(size.height));
  image->drawing_ = std::make_shared<const ImageDrawing>(size, orientation, std::move(handler));
  return image;
}

ImageRef ImageDrawing::render(Size destination, double scale, AppearanceName appearance) const {
  if (!handler_ || !positiveLength(destination.width) || !positiveLength(destination.height) || !positiveLength(scale)) {
    return nullptr;
  }
  const double pixelWidth = std::ceil(destination.width * scale);
  const double pixelHeight = std::ceil(destination.height * scale);
  if (pixelWidth > kLargestDrawnSide || pixelHeight > kLargestDrawnSide) return nullptr;
  // The handler draws the picture's own size; the canvas's scale stretches it onto the
  // destination's pixels.
  const double drawScale = scale * destination.width / size_.width;
  Canvas canvas(static_cast<int>(pixelWidth), static_cast<int>(pixelHeight), drawScale);
  if (orientation_ == Orientation::unflipped) canvas.flip(size_.height);
  const DrawingAppearance::Scope drawingIn(appearance);
  const Context context{canvas, Rect::make(0, 0, size_.width, size_.height), appearance, drawScale};
  if (!handler_(context)) return nullptr;
  return canvas.finish();
}

const std::uint8_t* ImageDrawing::pixelsAtScaleOne() const {
  const AppearanceName appearance = DrawingAppearance::current();
  const Color accent = Appearance::accentColor();
  const std::lock_guard held(lock_);
  const auto found = std::find_if(drawn_.begin(), drawn_.end(), [&](const Drawn& drawn) {
    return drawn.appearance == appearance && drawn.accent == accent;
  });
  if (found != drawn_.end()) return found->pixels->data();
  ImageRef pixels = render(size_, 1, appearance);
  const int width = static_cast<int>(std::ceil(size_.width));
  const int height = static_cast<int>(std::ceil(size_.height));
  // A failed drawing reads as clear, on the grid the picture promised.
  if (!pixels || pixels->width() != width || pixels->height() != height) pixels = Image::make(width, height);
  if (drawn_.size() >= kMostDrawnKept) drawn_.erase(drawn_.begin());
  drawn_.push_back(Drawn{appearance, accent, pixels});
  return pixels->data();
}

Size Image::drawnSize() const { return drawing_->size(); }

const std::uint8_t* Image::drawnPixels() const { return drawing_->pixelsAtScaleOne(); }

}  // namespace platform
