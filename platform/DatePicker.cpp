#include "platform/DatePicker.h"

#include "platform/Appearance.h"
#include "platform/Canvas.h"
#include "platform/DateFormat.h"
#include "platform/Event.h"
#include "platform/TextLayout.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {
const Font kFont{13, FontWeight::regular};
constexpr double kInset = 4;
}  // namespace

DatePicker::DatePicker() { setAccessibilityLabel("Date"); }

void DatePicker::setDateValue(Date date) {
  if (!std::isfinite(date)) return;
  date_ = date;
  setNeedsDisplay();
}

void DatePicker::setElements(Elements elements) {
  elements_ = elements;
  setNeedsDisplay();
}

std::string DatePicker::text() const {
  if (elements_ == Elements::hourMinute) {
    return DateFormat::localizedString(date_, DateFormat::Style::none, DateFormat::Style::shortStyle);
  }
  return DateFormat::localizedString(date_, DateFormat::Style::shortStyle, DateFormat::Style::none);
}

// The time moved by one element, wrapping within the hour or the day; the day is kept.
static std::optional<Date> steppedTime(Date date, DatePicker::TimeElement element, int amount) {
  const Calendar calendar = Calendar::current();
  const auto hourStart = calendar.startOfHour(date);
  const auto hour = calendar.hourOfDay(date);
  if (!hourStart || !hour) return std::nullopt;
  const double seconds = date - *hourStart;
  const int minute = static_cast<int>(std::floor(seconds / 60));
  if (element == DatePicker::TimeElement::minute) {
    const int moved = ((minute + amount) % 60 + 60) % 60;
    return date + (moved - minute) * 60.0;
  }
  const int moved = ((*hour + amount) % 24 + 24) % 24;
  return calendar.addingHours(date, moved - *hour);
}

void DatePicker::step(int amount) {
  if (!enabled_) return;
  const auto moved = elements_ == Elements::hourMinute ? steppedTime(date_, selectedTime_, amount)
                                                       : Calendar::current().adding(selected_, date_, amount);
  if (!moved) return;
  date_ = *moved;
  setNeedsDisplay();
  if (action_) action_();
}

Size DatePicker::intrinsicContentSize() const {
  return {std::ceil(TextLayout::width("00/00/0000", kFont)) + 2 * kInset + kStepperWidth + 4, kHeight};
}

void DatePicker::mouseDown(const Event& event) {
  if (!enabled_) return;
  const Point local = convertFromWindow(event.locationInWindow);
  const double stepperX = frame().width() - kStepperWidth;
  if (local.x < stepperX) return;
  // The upper arrow steps up; in a flipped-agnostic way, compare against the middle.
  const double middle = frame().height() / 2;
  const bool upper = isFlipped() ? local.y < middle : local.y >= middle;
  step(upper ? 1 : -1);
}

bool DatePicker::keyDown(const Event& event) {
  if (!enabled_) return false;
  if (event.keyCode == KeyCode::upArrow) {
    stepUp();
    return true;
  }
  if (event.keyCode == KeyCode::downArrow) {
    stepDown();
    return true;
  }
  return false;
}

std::string DatePicker::describe() const {
  return "DatePicker \"" + text() + "\"" + (enabled_ ? "" : " disabled");
}

void DatePicker::draw(Canvas& canvas) {
  const AppearanceName appearance = effectiveAppearance();
  const double w = frame().width();
  const double h = frame().height();
  const double fieldWidth = std::max(0.0, w - kStepperWidth - 3);
  const Rect field = Rect::make(0, 0, fieldWidth, h);
  canvas.fillRect(field, Appearance::resolve(NamedColor::textBackground, appearance));
  canvas.strokeRect(field.insetBy(0.5, 0.5), Appearance::resolve(NamedColor::separator, appearance));
  const Color textColor = Appearance::resolve(enabled_ ? NamedColor::label : NamedColor::tertiaryLabel, appearance);
  const double baseline = (h - TextLayout::lineHeight(kFont)) / 2 + TextLayout::ascent(kFont);
  canvas.drawText(text(), {kInset, baseline}, kFont, textColor);
  const Rect stepper = Rect::make(w - kStepperWidth, 1, kStepperWidth, h - 2);
  canvas.fillRoundedRect(stepper, 3, Appearance::resolve(NamedColor::controlBackground, appearance));
  canvas.strokeRoundedRect(stepper.insetBy(0.5, 0.5), 3, Appearance::resolve(NamedColor::separator, appearance));
  const double cx = stepper.midX();
  canvas.fillTriangle({cx - 3, h / 2 - 2}, {cx + 3, h / 2 - 2}, {cx, h / 2 - 6}, textColor);
  canvas.fillTriangle({cx - 3, h / 2 + 2}, {cx + 3, h / 2 + 2}, {cx, h / 2 + 6}, textColor);
}

}  // namespace platform
