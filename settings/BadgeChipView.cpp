#include "settings/BadgeChipView.h"

#include "platform/Canvas.h"
#include "settings/SettingsCardMath.h"

namespace {

const platform::Font& chipFont() {
  static const platform::Font font{12, platform::FontWeight::bold};
  return font;
}

}  // namespace

BadgeChipView::BadgeChipView(std::string token) : token_(std::move(token)) {
  setHuggingPriority(1000, platform::Orientation::horizontal);
  setHuggingPriority(1000, platform::Orientation::vertical);
}

platform::Size BadgeChipView::intrinsicContentSize() const {
  return {SettingsCardMath::chipWidth(platform::Canvas::measureText(token_, chipFont()).width), kHeight};
}

void BadgeChipView::draw(platform::Canvas& canvas) {
  const platform::Rect box = bounds();
  canvas.fillRoundedRect(
      platform::Rect::make(box.origin.x + 0.5, box.origin.y + 0.5, box.size.width - 1, box.size.height - 1), 6,
      platform::Appearance::accentColor());
  const platform::TextMetrics metrics = platform::Canvas::measureText(token_, chipFont());
  const double x = box.origin.x + (box.size.width - metrics.width) * 0.5;
  const double y = box.origin.y + (box.size.height - metrics.height()) * 0.5;
  canvas.drawTextAt(token_, {x, y}, chipFont(), platform::Color::white());
}
