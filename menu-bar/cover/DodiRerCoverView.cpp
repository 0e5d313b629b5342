#include "menu-bar/cover/DodiRerCoverView.h"

#include "menu-bar/replay/ReplayReceipt.h"
#include "platform/Event.h"
#include "platform/Image.h"
#include "platform/LayerTransaction.h"
#include "platform/Window.h"

#include <algorithm>
#include <cmath>

namespace {

// Far beyond any screen; keeps a bad scale from asking for a huge column.
constexpr double kMostMaskRows = 16384;

// The view's height in pixel rows, halves away from zero, at least one.
int maskRows(double heightPt, double scale) {
  const double rows = std::round(heightPt * scale);
  if (!std::isfinite(rows)) return 1;
  return static_cast<int>(std::clamp(rows, 1.0, kMostMaskRows));
}

// One pixel column holding each row's alpha in every component, top row first.
platform::ImageRef maskColumn(const std::vector<std::uint8_t>& alphas) {
  auto column = platform::Image::make(1, static_cast<int>(alphas.size()), 1, platform::ColorSpace::sRGB);
  for (std::size_t row = 0; row < alphas.size(); ++row) {
    const std::uint8_t a = alphas[row];
    column->setPixel(0, static_cast<int>(row), platform::Pixel{a, a, a, a});
  }
  return column;
}

}  // namespace

DodiRerCoverView::DodiRerCoverView(const platform::Rect& frame) : platform::View(frame) {
  // Every cover shows its picture through its layer.
  setWantsLayer(true);
}

void DodiRerCoverView::didResize(platform::Size oldSize) {
  platform::View::didResize(oldSize);
  updateFootMask();
}

void DodiRerCoverView::updateFootMask() {
  if (!wantsLayer()) return;
  platform::LayerStyle& style = layer();
  if (!footFade) {
    style.mask.reset();
    footMaskRows = 0;
    return;
  }
  const int rows = maskRows(bounds().height(), footFade->scale);
  const platform::LayerTransaction transaction;
  if (rows != footMaskRows || !style.mask) {
    platform::MaskLayer mask = style.mask.value_or(platform::MaskLayer{});
    mask.contents = maskColumn(footFade->alphas(rows));
    // The column is stretched across the width and, row for row, onto the height.
    mask.contentsGravity = platform::ContentsGravity::resize;
    mask.magnificationFilter = platform::MagnificationFilter::nearest;
    style.mask = std::move(mask);
    footMaskRows = rows;
  }
  style.mask->frame = bounds();
}

void DodiRerCoverView::mouseDown(const platform::Event& event) { report(event, onMouseDown, false); }

void DodiRerCoverView::rightMouseDown(const platform::Event& event) { report(event, onMouseDown, true); }

void DodiRerCoverView::mouseUp(const platform::Event& event) { report(event, onMouseUp, false); }

void DodiRerCoverView::rightMouseUp(const platform::Event& event) { report(event, onMouseUp, true); }

void DodiRerCoverView::report(const platform::Event& event, const MouseHandler& handler, bool rightClick) {
  // Our own replayed clicks are on their way to the item under the cover.
  if (event.systemEvent && DodiRerClickReplay::ownsClick(*event.systemEvent)) return;
  platform::Point point = event.locationInWindow;
  if (const platform::Window* host = window()) point = host->convertPointToScreen(point);
  if (!handler) return;
  // A copy, so a handler that takes the cover down does not pull itself from under the call.
  const MouseHandler call = handler;
  call(point, rightClick);
}
