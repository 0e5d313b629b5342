#include "menu-bar/chevron/HiddenIconStripView.h"

#include "app/TintedSymbolImage.h"
#include "menu-bar/chevron/DodiRerRowView.h"
#include "platform/Appearance.h"
#include "platform/Canvas.h"
#include "platform/Event.h"
#include "platform/Menu.h"
#include "platform/TextLayout.h"
#include "platform/Window.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace {

platform::Font captionFont() { return platform::TextLayout::systemFont(HiddenIconStripView::kCaptionFontSize); }

}  // namespace

HiddenIconStripView::HiddenIconStripView(std::vector<Cell> cells, bool inPanel, bool showsCaption,
                                         std::optional<int> initialHover)
    : cells_(std::move(cells)), inPanel_(inPanel), showsCaption_(showsCaption), hovered_(initialHover) {
  const platform::Size size = intrinsicSize(cells_.size(), showsCaption_);
  setFrame(platform::Rect::make(0, 0, size.width, size.height));
  setAutoresizingMask(platform::Autoresizing::widthSizable);
  addTrackingArea(bounds(), platform::TrackingOption::mouseEnteredAndExited | platform::TrackingOption::mouseMoved |
                                platform::TrackingOption::activeAlways | platform::TrackingOption::inVisibleRect);
}

std::unique_ptr<HiddenIconStripView> HiddenIconStripView::fromArchive() {
  std::fputs("Fatal error: init(coder:) has not been implemented\n", stderr);
  std::abort();
}

platform::Size HiddenIconStripView::intrinsicSize(std::size_t cellCount, bool showsCaption) {
  const double n = static_cast<double>(std::max<std::size_t>(cellCount, 1));
  return platform::Size{kCell * n + 2 * kMargin, showsCaption ? kHeightWithCaption : kHeightWithoutCaption};
}

double HiddenIconStripView::leftMargin() const {
  const double row = kCell * static_cast<double>(cells_.size());
  return std::max(kMargin, (bounds().width() - row) / 2);
}

platform::Rect HiddenIconStripView::cellRect(std::size_t index) const {
  const platform::Rect b = bounds();
  return platform::Rect::make(b.minX() + leftMargin() + kCell * static_cast<double>(index), b.minY() + b.height() - 36,
                              kCell, kCell);
}

platform::Rect HiddenIconStripView::captionBand() const {
  const platform::Rect b = bounds();
  return platform::Rect::make(b.minX(), b.minY() + 6, b.width(), 15);
}

std::optional<std::size_t> HiddenIconStripView::cellAt(platform::Point inBounds) const {
  for (std::size_t i = 0; i < cells_.size(); ++i) {
    if (cellRect(i).contains(inBounds)) return i;
  }
  return std::nullopt;
}

bool HiddenIconStripView::isValidIndex(std::optional<int> index) const {
  return index && *index >= 0 && static_cast<std::size_t>(*index) < cells_.size();
}

void HiddenIconStripView::updateHover(const platform::Event& event) {
  const auto hit = cellAt(convertFromWindow(event.locationInWindow));
  if (hit) {
    const int index = static_cast<int>(*hit);
    if (hovered_ == index) return;
    hovered_ = index;
    setNeedsDisplay();
    notifyHover();
    return;
  }
  const bool held = hovered_.has_value();
  hovered_.reset();
  if (!held) return;
  setNeedsDisplay();
  notifyHover();
}

void HiddenIconStripView::mouseExited(const platform::Event&) {
  if (!hovered_) return;
  hovered_.reset();
  setNeedsDisplay();
  notifyHover();
}

void HiddenIconStripView::notifyHover() {
  if (!onHoverIconScreenRect) return;
  const platform::Window* host = window();
  if (isValidIndex(hovered_) && host) {
    const auto index = static_cast<std::size_t>(*hovered_);
    const platform::Rect inWindow = convertToWindow(cellRect(index));
    onHoverIconScreenRect(host->convertRectToScreen(inWindow), cells_[index].name);
    return;
  }
  onHoverIconScreenRect(std::nullopt, std::nullopt);
}

void HiddenIconStripView::mouseUp(const platform::Event& event) {
  if (cells_.empty()) return;
  const auto hit = cellAt(convertFromWindow(event.locationInWindow));
  if (!hit) return;
  if (!inPanel_) {
    platform::MenuItem* item = platform::MenuItem::enclosing(*this);
    if (platform::Menu* menu = item ? item->menu() : nullptr) menu->cancelTracking();
  }
  // The action may drop this view with its host: run a copy.
  const auto action = cells_[*hit].onClick;
  if (action) action();
}

void HiddenIconStripView::draw(platform::Canvas& canvas) {
  if (cells_.empty()) return;
  auto saved = canvas.save();
  const platform::AppearanceName appearance = effectiveAppearance();
  const platform::Color label = platform::Appearance::resolve(platform::NamedColor::label, appearance);
  const platform::Color lit = platform::Appearance::resolve(platform::NamedColor::alternateSelectedControlText, appearance);
  const platform::Color highlight =
      platform::Appearance::resolve(platform::NamedColor::selectedContentBackground, appearance).withAlphaComponent(0.9);
  for (std::size_t i = 0; i < cells_.size(); ++i) {
    const bool isHovered = hovered_ && static_cast<std::size_t>(*hovered_) == i;
    if (isHovered) canvas.fillRoundedRect(highlightRect(i), 6, highlight);
    const platform::Color ink = isHovered ? lit : label;
    const platform::Rect square = iconRect(i);
    const BarRowIcon& icon = cells_[i].icon;
    switch (icon.kind) {
      case BarRowIcon::Kind::app:
        if (icon.image) canvas.drawImage(*icon.image, square);
        break;
      case BarRowIcon::Kind::symbol:
        if (const auto symbol = tintedSymbolImage(icon.symbolName, square.height(), ink)) {
          canvas.drawImage(*symbol, square);
        }
        break;
      case BarRowIcon::Kind::bluetooth: DodiRerRowView::drawBluetooth(canvas, square, ink); break;
    }
  }
  const auto caption = captionRect();
  if (!caption) return;
  const std::string& name = cells_[static_cast<std::size_t>(*hovered_)].name;
  canvas.drawTextAt(name, caption->origin, captionFont(), label);
}

std::optional<platform::Rect> HiddenIconStripView::captionRect() const {
  if (!showsCaption_ || !isValidIndex(hovered_)) return std::nullopt;
  const auto index = static_cast<std::size_t>(*hovered_);
  const platform::TextMetrics metrics = platform::Canvas::measureText(cells_[index].name, captionFont());
  // Centred under its cell even where that runs past the view's edge.
  const double x = cellRect(index).midX() - metrics.width / 2;
  const double y = captionBand().midY() - metrics.height() / 2;
  return platform::Rect::make(x, y, metrics.width, metrics.height());
}

std::string HiddenIconStripView::describe() const {
  std::string out = View::describe() + " cells=" + std::to_string(cells_.size());
  for (const Cell& cell : cells_) out += " \"" + cell.name + "\"";
  return out;
}
