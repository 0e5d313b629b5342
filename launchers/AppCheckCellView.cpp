#include "launchers/AppCheckCellView.h"

#include "platform/Button.h"
#include "platform/ImageView.h"
#include "platform/TextField.h"

#include <algorithm>

AppCheckCellView::AppCheckCellView() {
  auto check = platform::Button::checkBox("", [this] { toggled(); });
  check->setHuggingPriority(1000, platform::Orientation::horizontal);
  check_ = &addSubview(std::move(check));
  auto icon = std::make_unique<platform::ImageView>();
  icon->setImageScaling(platform::ImageScaling::proportionallyUpOrDown);
  icon->setHuggingPriority(1000, platform::Orientation::horizontal);
  icon_ = &addSubview(std::move(icon));
  auto label = platform::TextField::label("");
  label->setLineBreakMode(platform::LineBreakMode::truncatingTail);
  label_ = &addSubview(std::move(label));
}

void AppCheckCellView::toggled() {
  if (const auto callback = onToggle) callback();
}

void AppCheckCellView::layout() {
  const double height = frame().height();
  const platform::Size box = check_->intrinsicContentSize();
  check_->setFrame(platform::Rect::make(6, (height - box.height) / 2, box.width, box.height));
  const double iconX = 6 + box.width + 8;
  icon_->setFrame(platform::Rect::make(iconX, (height - 20) / 2, 20, 20));
  const double labelX = iconX + 20 + 8;
  const double labelHeight = label_->intrinsicContentSize().height;
  label_->setFrame(platform::Rect::make(labelX, (height - labelHeight) / 2, std::max(0.0, frame().width() - 6 - labelX), labelHeight));
}
