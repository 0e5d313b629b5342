#include "menu-bar/chevron/DodiRerRowView.h"

#include "app/TintedSymbolImage.h"
#include "platform/Appearance.h"
#include "platform/Canvas.h"
#include "platform/Menu.h"
#include "platform/TextLayout.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace {

platform::Font menuFont() { return platform::TextLayout::menuFont(); }

}  // namespace

DodiRerRowView::DodiRerRowView(std::string name, BarRowIcon icon, std::optional<bool> checked, Callback onClick,
                               Callback onRightClick)
    : name_(std::move(name)),
      icon_(std::move(icon)),
      checked_(checked),
      onClick_(std::move(onClick)),
      onRightClick_(std::move(onRightClick)) {
  const double text = std::ceil(platform::Canvas::measureText(name_, menuFont()).width);
  const double wanted = text + leftPad_ + (checked_ ? checkW_ : 0) + iconSize_ + gap_ + rightPad_;
  setFrame(platform::Rect::make(0, 0, std::clamp(wanted, kMinWidth, kMaxWidth), kHeight));
  setAutoresizingMask(platform::Autoresizing::widthSizable);
  addTrackingArea(bounds(), platform::TrackingOption::mouseEnteredAndExited | platform::TrackingOption::activeAlways |
                                platform::TrackingOption::inVisibleRect);
}

void DodiRerRowView::setKeyHighlighted(bool highlighted) {
  if (keyHighlighted_ == highlighted) return;
  keyHighlighted_ = highlighted;
  setNeedsDisplay();
}

platform::Rect DodiRerRowView::iconRect() const {
  const double x = checked_ ? leftPad_ + checkW_ : leftPad_;
  return platform::Rect::make(x, bounds().midY() - iconSize_ / 2, iconSize_, iconSize_);
}

double DodiRerRowView::labelX() const { return iconRect().minX() + iconSize_ + gap_; }

void DodiRerRowView::mouseEntered(const platform::Event&) {
  hovered_ = true;
  setNeedsDisplay();
}

void DodiRerRowView::mouseExited(const platform::Event&) {
  hovered_ = false;
  setNeedsDisplay();
}

void DodiRerRowView::mouseUp(const platform::Event&) {
  if (!checked_) {
    closeEnclosingMenu();
    if (onClick_) onClick_();
    return;
  }
  checked_ = !*checked_;
  setNeedsDisplay();
  if (onClick_) onClick_();
}

void DodiRerRowView::rightMouseUp(const platform::Event&) {
  closeEnclosingMenu();
  if (onRightClick_) onRightClick_();
}

void DodiRerRowView::closeEnclosingMenu() const {
  platform::MenuItem* item = platform::MenuItem::enclosing(*this);
  if (platform::Menu* menu = item ? item->menu() : nullptr) menu->cancelTracking();
}

DodiRerRowView::BluetoothStroke DodiRerRowView::bluetoothStroke(const platform::Rect& rect, bool yUp) {
  static constexpr std::array<std::pair<double, double>, 6> kPath{
      {{0.28, 0.30}, {0.72, 0.70}, {0.50, 0.88}, {0.50, 0.12}, {0.72, 0.30}, {0.28, 0.70}}};
  const double s = std::min(rect.width(), rect.height());
  const double originX = rect.minX() + (rect.width() - s) / 2;
  const double originY = rect.minY() + (rect.height() - s) / 2;
  BluetoothStroke stroke;
  stroke.lineWidth = std::max(0.09 * s, 1.2);
  for (const auto& [fx, fy] : kPath) {
    // The fractions count up from the square's bottom edge.
    const double y = yUp ? originY + fy * s : originY + s - fy * s;
    stroke.points.push_back(platform::Point{originX + fx * s, y});
  }
  return stroke;
}

void DodiRerRowView::drawBluetooth(platform::Canvas& canvas, const platform::Rect& rect, platform::Color color) {
  const BluetoothStroke stroke = bluetoothStroke(rect, !canvas.isFlipped());
  const double w = stroke.lineWidth;
  const platform::Color solid{color.red, color.green, color.blue, 1};
  // One layer, so the caps and joins where segments meet do not darken a translucent colour.
  canvas.beginLayer();
  for (std::size_t i = 0; i + 1 < stroke.points.size(); ++i) {
    canvas.strokeLine(stroke.points[i], stroke.points[i + 1], solid, w);
  }
  for (const platform::Point p : stroke.points) {
    canvas.fillRoundedRect(platform::Rect::make(p.x - w / 2, p.y - w / 2, w, w), w / 2, solid);
  }
  canvas.endLayer(color.alpha);
}

void DodiRerRowView::draw(platform::Canvas& canvas) {
  auto saved = canvas.save();
  const platform::Rect whole = bounds();
  canvas.clip(whole);
  const platform::AppearanceName appearance = effectiveAppearance();
  platform::Color ink = platform::Appearance::resolve(platform::NamedColor::label, appearance);
  if (lit()) {
    canvas.fillRect(whole, platform::Appearance::resolve(platform::NamedColor::selectedContentBackground, appearance));
    ink = platform::Appearance::resolve(platform::NamedColor::alternateSelectedControlText, appearance);
  }
  const double midY = whole.midY();
  if (checked_ && *checked_) {
    if (const auto tick = tintedSymbolImage("checkmark", 13, ink)) {
      canvas.drawImage(*tick, platform::Rect::make(leftPad_, midY - 6, 13, 13));
    }
  }
  const platform::Rect square = iconRect();
  switch (icon_.kind) {
    case BarRowIcon::Kind::app:
      if (icon_.image) canvas.drawImage(*icon_.image, square);
      break;
    case BarRowIcon::Kind::symbol:
      if (const auto symbol = tintedSymbolImage(icon_.symbolName, iconSize_, ink)) {
        canvas.drawImage(*symbol, square);
      }
      break;
    case BarRowIcon::Kind::bluetooth: drawBluetooth(canvas, square, ink); break;
  }
  const platform::TextMetrics metrics = platform::Canvas::measureText(name_, menuFont());
  canvas.drawTextAt(name_, platform::Point{labelX(), midY - metrics.height() / 2}, menuFont(), ink);
}

std::string DodiRerRowView::describe() const {
  std::string out = View::describe() + " row=\"" + name_ + "\"";
  if (checked_) out += *checked_ ? " checked" : " unchecked";
  return out;
}
