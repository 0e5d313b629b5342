#include "settings/SettingsDetailLayout.h"

#include <algorithm>
#include <cmath>

namespace SettingsDetailLayout {

platform::Size MinHeightRow::fittingSize() const {
  platform::Size size = platform::StackView::fittingSize();
  if (!fixedHeight()) size.height = std::max(size.height, minHeight_);
  return size;
}

PaneRootView::PaneRootView(double width, std::unique_ptr<platform::StackView> stack) {
  setFixedWidth(width);
  stack->setFixedWidth(width - 2 * kSideMargin);
  stack_ = &addSubview(std::move(stack));
  // Laid out when it is placed: the window builds every pane but shows one, and measuring
  // the others' texts would make the window slow to open.
}

platform::Size PaneRootView::fittingSize() const {
  return {*fixedWidth(), kTopMargin + stack_->fittingSize().height + kBottomMargin};
}

void PaneRootView::layout() {
  stack_->setFrame(platform::Rect::make(kSideMargin, kTopMargin, frame().size.width - 2 * kSideMargin,
                                        stack_->fittingSize().height));
  // Every row again, not only those whose size changed: a text set since the last layout
  // (a live update, a refreshed note) needs its new frame although its row kept its size.
  stack_->layoutSubtreeIfNeeded();
}

void PaneContainer::place(platform::Size visible) {
  if (fills_) {
    pane_.setFixedWidth(visible.width);
    const double height = std::max(pane_.fittingSize().height, visible.height);
    setFrame(platform::Rect::make(0, 0, visible.width, height));
    pane_.setFrame(platform::Rect::make(0, 0, visible.width, height));
  } else {
    const platform::Size size = pane_.fittingSize();
    setFrame(platform::Rect::make(0, 0, visible.width, size.height));
    const double x = std::max(0.0, std::round((visible.width - size.width) / 2));
    pane_.setFrame(platform::Rect::make(x, 0, size.width, size.height));
  }
  pane_.layout();
}

void setSteps(platform::TextField* steps, const std::string& text) {
  if (!steps) return;
  steps->setStringValue(text);
  if (platform::View* group = steps->superview()) group->setHidden(text.empty());
}

std::unique_ptr<platform::View> spacer() {
  auto view = std::make_unique<platform::View>();
  // Below the default hold, so the row's spare room lands here and the control sits right.
  view->setHuggingPriority(249, platform::Orientation::horizontal);
  return view;
}

std::unique_ptr<platform::TextField> label(const std::string& text, platform::Font font, platform::NamedColor color) {
  // Not the platform's label maker: that one measures the text in the default font first.
  auto made = std::make_unique<platform::TextField>();
  made->setStringValue(text);
  made->setFont(font);
  made->setTextColor(color);
  return made;
}

std::unique_ptr<platform::TextField> wrappingLabel(const std::string& text, platform::Font font, platform::NamedColor color,
                                                   double width) {
  auto made = label(text, font, color);
  made->setLineBreakMode(platform::LineBreakMode::wordWrapping);
  made->setMaximumNumberOfLines(0);
  made->setPreferredMaxLayoutWidth(width);
  return made;
}

std::unique_ptr<platform::TextField> sizedLabel(const std::string& text, platform::Font font, platform::NamedColor color) {
  auto made = label(text, font, color);
  made->setFrameSize(made->intrinsicContentSize());
  return made;
}

std::unique_ptr<platform::TextField> sizedLabel(const std::string& text, double size, platform::FontWeight weight,
                                                platform::NamedColor color) {
  return sizedLabel(text, platform::Font{size, weight}, color);
}

}  // namespace SettingsDetailLayout
