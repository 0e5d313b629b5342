#include "platform/StatusButton.h"

#include "platform/Canvas.h"
#include "platform/StatusItem.h"
#include "platform/Window.h"

#include <cmath>

namespace platform {

void StatusButton::setImage(std::optional<Icon> image) {
  image_ = std::move(image);
  contentChanged();
}

void StatusButton::setTitle(std::string title) {
  title_ = std::move(title);
  contentChanged();
}

void StatusButton::setFont(Font font) {
  font_ = font;
  contentChanged();
}

void StatusButton::highlight(bool on) {
  if (highlighted_ == on) return;
  highlighted_ = on;
  contentChanged();
}

void StatusButton::contentChanged() {
  setNeedsDisplay();
  if (item_) item_->contentChanged();
}

void StatusButton::performClick(EventType mouseUp) {
  // An attached menu takes the click, as it takes a real mouse-down on the item.
  if (item_ && item_->popUpMenu()) return;
  if (!action_ || (sendMask_ & eventMask(mouseUp)) == 0) return;
  Event event;
  event.type = mouseUp;
  event.windowNumber = item_ && item_->window() ? static_cast<int>(item_->window()->windowNumber()) : 0;
  event.clickCount = 1;
  action_(event);
}

void StatusButton::mouseUp(const Event& event) {
  if (!action_ || (sendMask_ & eventMask(event.type)) == 0) return;
  action_(event);
}

int StatusButton::observeEffectiveAppearance(AppearanceObserver observer) {
  if (appearanceObservers_.empty()) reportedAppearance_ = effectiveAppearance();
  const int token = nextAppearanceToken_++;
  appearanceObservers_[token] = std::move(observer);
  return token;
}

void StatusButton::removeAppearanceObserver(int token) { appearanceObservers_.erase(token); }

void StatusButton::viewDidChangeEffectiveAppearance() {
  View::viewDidChangeEffectiveAppearance();
  if (appearanceObservers_.empty()) return;
  const AppearanceName now = effectiveAppearance();
  if (now == reportedAppearance_) return;
  reportedAppearance_ = now;
  // An observer may add or remove observers, or drop the item, while it hears the news.
  const auto observers = appearanceObservers_;
  for (const auto& [token, observer] : observers) observer(now);
}

bool StatusButton::drawsAsTemplate() const {
  if (image_ && image_->image) return image_->isTemplate;
  return true;
}

double StatusButton::contentWidth() const {
  double width = 0;
  if (image_ && image_->image) width = image_->size().width;
  if (!title_.empty()) {
    if (width > 0) width += 4;
    width += Canvas::measureText(title_, font_).width;
  }
  return std::ceil(width);
}

std::optional<Rect> StatusButton::frameOnScreen() const {
  const Window* host = window();
  if (!host || !host->isVisible()) return std::nullopt;
  return convertToScreen(bounds());
}

std::string StatusButton::describe() const {
  std::string out = "StatusButton";
  if (image_ && !image_->symbolName.empty()) out += " image=" + image_->symbolName;
  else if (image_ && image_->image) out += " image";
  if (!title_.empty()) out += " title=\"" + title_ + "\"";
  if (!toolTip().empty()) out += " toolTip=\"" + toolTip() + "\"";
  return out;
}

void StatusButton::draw(Canvas& canvas) {
  auto fromTop = canvas.save();
  canvas.runDown(frame().height());
  const Size size = bounds().size;
  double x = std::floor((size.width - contentWidth()) / 2);
  if (image_ && image_->image) {
    const Size imageSize = image_->size();
    const Rect dest = Rect::make(x, std::round((size.height - imageSize.height) / 2), imageSize.width, imageSize.height);
    if (image_->isTemplate) {
      canvas.drawImageTinted(*image_->image, dest, Color::black());
    } else {
      canvas.drawImage(*image_->image, dest);
    }
    x += imageSize.width + 4;
  }
  if (!title_.empty()) {
    const TextMetrics metrics = Canvas::measureText(title_, font_);
    const double baseline = std::round(size.height / 2 + (metrics.ascent - metrics.descent) / 2);
    canvas.drawText(title_, Point{x, baseline}, font_, Color::black());
  }
}

}  // namespace platform
