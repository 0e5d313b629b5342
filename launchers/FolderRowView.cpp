#include "launchers/FolderRowView.h"

#include "platform/Appearance.h"
#include "platform/Canvas.h"
#include "platform/Event.h"
#include "platform/TextLayout.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kTextXWithIcon = FolderRowView::kLeftPad + FolderRowView::kIconSize + FolderRowView::kGap;
constexpr double kBackX = 16;
constexpr double kChevronInset = 16;

}  // namespace

FolderRowView::FolderRowView(std::string title, platform::ImageRef icon, Accessory accessory,
                             std::function<void()> onSingleClick, std::function<void()> onRightClick)
    : titleText_(std::move(title)),
      icon_(std::move(icon)),
      accessory_(accessory),
      onSingleClick_(std::move(onSingleClick)),
      onRightClick_(std::move(onRightClick)) {
  const double w = platform::Canvas::measureText(titleText_, platform::TextLayout::menuFont()).width;
  const double width = std::min(kMaxWidth, std::max(kMinWidth, std::ceil(w) + kTextXWithIcon + kRightPad));
  setFrame(platform::Rect::make(0, 0, width, kHeight));
  setAutoresizingMask(platform::Autoresizing::widthSizable);
  addTrackingArea(bounds(), platform::TrackingOption::mouseEnteredAndExited | platform::TrackingOption::activeAlways |
                                platform::TrackingOption::inVisibleRect);
}

void FolderRowView::setKeyHighlighted(bool highlighted) {
  if (keyHighlighted_ == highlighted) return;
  keyHighlighted_ = highlighted;
  setNeedsDisplay();
}

void FolderRowView::mouseEntered(const platform::Event&) {
  hovered_ = true;
  setNeedsDisplay();
}

void FolderRowView::mouseExited(const platform::Event&) {
  hovered_ = false;
  setNeedsDisplay();
}

void FolderRowView::mouseUp(const platform::Event& event) {
  // The second click of a double click does nothing: the first already acted.
  if (event.clickCount <= 1 && onSingleClick_) onSingleClick_();
}

void FolderRowView::rightMouseUp(const platform::Event& event) {
  // Without an action the click is left to the menu (the plain view would take it as a left click).
  (void)event;
  if (onRightClick_) onRightClick_();
}

std::string FolderRowView::describe() const { return View::describe() + " folder row \"" + titleText_ + "\""; }

void FolderRowView::draw(platform::Canvas& canvas) {
  auto saved = canvas.save();
  const platform::Rect whole = bounds();
  const platform::AppearanceName appearance = effectiveAppearance();
  platform::Color ink = platform::Appearance::resolve(platform::NamedColor::label, appearance);
  if (hovered_ || keyHighlighted_) {
    canvas.fillRect(whole, platform::Appearance::resolve(platform::NamedColor::selectedContentBackground, appearance));
    ink = platform::Appearance::resolve(platform::NamedColor::alternateSelectedControlText, appearance);
  }
  const platform::Font font = platform::TextLayout::menuFont();
  const double midY = whole.midY();
  const auto drawText = [&](const std::string& text, double x) {
    const platform::TextMetrics metrics = platform::Canvas::measureText(text, font);
    canvas.drawTextAt(text, platform::Point{x, midY - metrics.height() / 2}, font, ink);
  };
  double titleX = kLeftPad;
  if (accessory_ == Accessory::back) {
    drawText("‹", kBackX);
    titleX = kTextXWithIcon;
  } else if (icon_) {
    canvas.drawImage(*icon_, platform::Rect::make(kLeftPad, midY - kIconSize / 2, kIconSize, kIconSize));
    titleX = kTextXWithIcon;
  }
  drawText(titleText_, titleX);
  if (accessory_ == Accessory::chevron) drawText("›", whole.maxX() - kChevronInset);
}
