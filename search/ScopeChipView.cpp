#include "search/ScopeChipView.h"

#include "platform/Appearance.h"
#include "platform/Canvas.h"
#include "platform/TextField.h"

#include <algorithm>

ScopeChipView::ScopeChipView() {
  setWantsLayer(true);
  auto label = platform::TextField::label("");
  label->setFont(platform::Font{12, platform::FontWeight::medium});
  label->setTextColor(platform::NamedColor::controlAccent);
  label_ = &addSubview(std::move(label));
  setHuggingPriority(1000, platform::Orientation::horizontal);
  setFixedHeight(kHeight);
  invalidateIntrinsicContentSize();
}

platform::Size ScopeChipView::intrinsicContentSize() const {
  return platform::Size{label_->intrinsicContentSize().width + 2 * kLabelInset, kHeight};
}

void ScopeChipView::invalidateIntrinsicContentSize() {
  setFrameSize(intrinsicContentSize());
  layout();
  setNeedsDisplay();
}

void ScopeChipView::layout() {
  const platform::Size size = label_->intrinsicContentSize();
  const double width = std::max(0.0, frame().width() - 2 * kLabelInset);
  label_->setFrame(platform::Rect::make(kLabelInset, (frame().height() - size.height) / 2, width, size.height));
}

void ScopeChipView::draw(platform::Canvas& canvas) {
  const platform::Color tint =
      platform::Appearance::resolve(platform::NamedColor::controlAccent, effectiveAppearance()).withAlphaComponent(0.16);
  canvas.fillRoundedRect(platform::Rect::make(0, 0, frame().width(), frame().height()), 6, tint);
}
