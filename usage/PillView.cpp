#include "usage/PillView.h"

#include "platform/Canvas.h"
#include "platform/TextField.h"

#include <cmath>

namespace usage {

PillView::PillView(const platform::Rect& frame) : View(frame) {
  auto field = platform::TextField::label("");
  field->setFont({10, platform::FontWeight::semibold});
  field->setAlignment(platform::TextAlignment::center);
  field_ = &addSubview(std::move(field));
}

void PillView::layout() {
  const double h = std::ceil(field_->intrinsicContentSize().height);
  field_->setFrame(platform::Rect::make(8, (bounds().height() - h) / 2, bounds().width() - 16, h));
}

void PillView::draw(platform::Canvas& canvas) {
  const platform::Rect whole = platform::Rect::make(0, 0, bounds().width(), bounds().height());
  canvas.fillRoundedRect(whole, whole.height() / 2, fill.resolve(effectiveAppearance()));
}

}  // namespace usage
