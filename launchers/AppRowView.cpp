#include "launchers/AppRowView.h"

#include "platform/Appearance.h"
#include "platform/Canvas.h"
#include "platform/Menu.h"
#include "platform/TextLayout.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kTextX = AppRowView::kLeftPad + AppRowView::kIconSize + AppRowView::kGap;

platform::Menu* enclosingMenu(const platform::View& view) {
  platform::MenuItem* item = platform::MenuItem::enclosing(view);
  return item ? item->menu() : nullptr;
}

}  // namespace

AppRowView::AppRowView(std::string title, platform::ImageRef icon, bool isRunning, std::function<void()> onClick,
                       std::function<void(platform::Menu*)> onRightClick)
    : titleText_(std::move(title)),
      icon_(std::move(icon)),
      isRunning_(isRunning),
      onClick_(std::move(onClick)),
      onRightClick_(std::move(onRightClick)) {
  const double w = platform::Canvas::measureText(titleText_, platform::TextLayout::menuFont()).width;
  const double width = std::min(kMaxWidth, std::max(kMinWidth, std::ceil(w) + kLeftPad + kIconSize + kGap + kRightPad));
  setFrame(platform::Rect::make(0, 0, width, kHeight));
  setAutoresizingMask(platform::Autoresizing::widthSizable);
  addTrackingArea(bounds(), platform::TrackingOption::mouseEnteredAndExited | platform::TrackingOption::activeAlways |
                                platform::TrackingOption::inVisibleRect);
}

void AppRowView::setKeyHighlighted(bool highlighted) {
  if (keyHighlighted_ == highlighted) return;
  keyHighlighted_ = highlighted;
  setNeedsDisplay();
}

void AppRowView::mouseEntered(const platform::Event&) {
  hovered_ = true;
  setNeedsDisplay();
}

void AppRowView::mouseExited(const platform::Event&) {
  hovered_ = false;
  setNeedsDisplay();
}

void AppRowView::mouseUp(const platform::Event&) {
  // The menu goes first, so what the click opens comes up in front of nothing of ours.
  if (platform::Menu* menu = enclosingMenu(*this)) menu->cancelTracking();
  if (onClick_) onClick_();
}

void AppRowView::rightMouseUp(const platform::Event&) {
  if (onRightClick_) onRightClick_(enclosingMenu(*this));
}

std::string AppRowView::shownTitle() const {
  return platform::TextLayout::truncateTail(titleText_, platform::TextLayout::menuFont(),
                                            std::max(0.0, bounds().width() - kTextX - kRightPad));
}

std::string AppRowView::describe() const { return View::describe() + " app row \"" + titleText_ + "\""; }

void AppRowView::draw(platform::Canvas& canvas) {
  auto saved = canvas.save();
  const platform::Rect whole = bounds();
  const platform::AppearanceName appearance = effectiveAppearance();
  const bool lit = hovered_ || keyHighlighted_;
  platform::Color ink = platform::Appearance::resolve(platform::NamedColor::label, appearance);
  platform::Color dot = platform::Appearance::resolve(platform::NamedColor::controlAccent, appearance);
  if (lit) {
    canvas.fillRect(whole, platform::Appearance::resolve(platform::NamedColor::selectedContentBackground, appearance));
    ink = platform::Appearance::resolve(platform::NamedColor::alternateSelectedControlText, appearance);
    dot = ink;
  }
  const double midY = whole.midY();
  if (isRunning_) canvas.fillOval(platform::Rect::make(4.5, midY - 2.5, 5, 5), dot);
  if (icon_) canvas.drawImage(*icon_, platform::Rect::make(kLeftPad, midY - kIconSize / 2, kIconSize, kIconSize));
  const platform::Font font = platform::TextLayout::menuFont();
  const platform::TextMetrics metrics = platform::Canvas::measureText(titleText_, font);
  const platform::Rect box = platform::Rect::make(kTextX, midY - metrics.height() / 2,
                                                  std::max(0.0, whole.width() - kTextX - kRightPad), metrics.height());
  canvas.clip(box);
  canvas.drawTextAt(shownTitle(), box.origin, font, ink);
}
