#include "platform/PopUpButton.h"

#include "platform/Menu.h"
#include "platform/TextLayout.h"

#include <algorithm>
#include <cmath>

namespace platform {

PopUpButton::PopUpButton(std::vector<std::string> titles) : titles_(std::move(titles)) {
  selected_ = titles_.empty() ? -1 : 0;
  setFrameSize(intrinsicContentSize());
}

void PopUpButton::removeAllItems() {
  titles_.clear();
  selected_ = -1;
}

std::string PopUpButton::titleOfSelectedItem() const {
  return selected_ >= 0 && selected_ < static_cast<int>(titles_.size()) ? titles_[static_cast<std::size_t>(selected_)] : "";
}

void PopUpButton::selectItem(int index) { selected_ = index >= 0 && index < static_cast<int>(titles_.size()) ? index : -1; }

void PopUpButton::pick(int index) {
  if (!enabled_ || index < 0 || index >= static_cast<int>(titles_.size())) return;
  selected_ = index;
  if (action_) action_();
}

Size PopUpButton::intrinsicContentSize() const {
  double widest = 0;
  for (const auto& title : titles_) widest = std::max(widest, TextLayout::width(title, font_));
  return Size{std::ceil(widest) + 12 + kArrowRoom, kHeight};
}

void PopUpButton::mouseDown(const Event&) {
  if (!enabled_ || titles_.empty()) return;
  Menu menu;
  // The menu lies over the button with the chosen item's title on the button's own.
  const double shift = Menu::kTitleInset - kTitleInset;
  menu.setMinimumWidth(frame().width() + shift);
  int picked = -1;
  for (std::size_t i = pullsDown_ ? 1 : 0; i < titles_.size(); ++i) {
    MenuItem& item = menu.addItem(titles_[i], [&picked, i](MenuItem&) { picked = static_cast<int>(i); });
    item.setState(!pullsDown_ && static_cast<int>(i) == selected_ ? ControlState::on : ControlState::off);
  }
  const Rect onScreen = convertToScreen(bounds());
  MenuItem* current = pullsDown_ ? nullptr : menu.item(static_cast<std::size_t>(std::max(selected_, 0)));
  const Point at = current ? Point{onScreen.minX() - shift, onScreen.midY() + Menu::kItemHeight / 2}
                           : Point{onScreen.minX(), onScreen.minY()};  // a pull-down hangs below
  menu.popUp(current, at);
  if (picked >= 0) pick(picked);
}

void PopUpButton::draw(Canvas& canvas) {
  auto fromTop = canvas.save();
  canvas.runDown(frame().height());
  const AppearanceName appearance = effectiveAppearance();
  const Rect body = Rect::make(0.5, (frame().height() - kHeight) / 2 + 0.5, frame().width() - 1, kHeight - 1);
  canvas.fillRoundedRect(body, 5, Appearance::resolve(NamedColor::control, appearance));
  canvas.strokeRoundedRect(body, 5, Color::black(0.15));
  const Color text = Appearance::resolve(enabled_ ? NamedColor::controlText : NamedColor::tertiaryLabel, appearance);
  const double baseline = body.minY() + (kHeight - TextLayout::lineHeight(font_)) / 2 + TextLayout::ascent(font_);
  const std::string shown = pullsDown_ ? (titles_.empty() ? std::string() : titles_.front()) : titleOfSelectedItem();
  canvas.drawText(TextLayout::truncateTail(shown, font_, frame().width() - 12 - kArrowRoom),
                  Point{kTitleInset, baseline}, font_, text);
  // The indicator at the trailing end: the accent-coloured cap with a white chevron pair (a
  // pull-down's single chevron points down); grey when the button is disabled.
  const Rect cap = indicatorRect();
  Color fill = Appearance::resolve(NamedColor::controlAccent, appearance);
  if (!enabled_) fill = Appearance::resolve(NamedColor::quaternaryLabel, appearance);
  canvas.fillRoundedRect(cap, 4, fill);
  const Color mark = Color::white(enabled_ ? 1 : 0.8);
  const double cx = cap.midX();
  const double cy = cap.midY();
  const double half = kChevronHalfWidth;
  const double rise = kChevronRise;
  if (pullsDown_) {
    canvas.strokeLine(Point{cx - half, cy - rise / 2}, Point{cx, cy + rise / 2}, mark, 1.5);
    canvas.strokeLine(Point{cx, cy + rise / 2}, Point{cx + half, cy - rise / 2}, mark, 1.5);
    return;
  }
  canvas.strokeLine(Point{cx - half, cy - 1.5}, Point{cx, cy - 1.5 - rise}, mark, 1.5);
  canvas.strokeLine(Point{cx, cy - 1.5 - rise}, Point{cx + half, cy - 1.5}, mark, 1.5);
  canvas.strokeLine(Point{cx - half, cy + 1.5}, Point{cx, cy + 1.5 + rise}, mark, 1.5);
  canvas.strokeLine(Point{cx, cy + 1.5 + rise}, Point{cx + half, cy + 1.5}, mark, 1.5);
}

Rect PopUpButton::indicatorRect() const {
  const double top = (frame().height() - kHeight) / 2;
  return Rect::make(frame().width() - kIndicatorInset - kIndicatorSide, top + (kHeight - kIndicatorSide) / 2,
                    kIndicatorSide, kIndicatorSide);
}

std::string PopUpButton::describe() const {
  return View::describe() + " \"" + titleOfSelectedItem() + "\" of " + std::to_string(titles_.size()) +
         (enabled_ ? "" : " disabled");
}

}  // namespace platform
