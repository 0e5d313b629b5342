#include "platform/DatePicker.h"

#include "platform/Appearance.h"
#include "platform/Canvas.h"
#include "platform/DateElements.h"
#include "platform/DateFormat.h"
#include "platform/Event.h"
#include "platform/Locale.h"
#include "platform/NotificationCenter.h"
#include "platform/TextLayout.h"
#include "platform/Window.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace platform {

namespace {
const Font kFont{13, FontWeight::regular};
constexpr double kInset = 4;

// Where each number of the shown date stands in its text.
struct DigitRun {
  std::size_t start = 0;
  std::size_t length = 0;
};

std::vector<DigitRun> digitRuns(const std::string& text) {
  std::vector<DigitRun> runs;
  for (std::size_t i = 0; i < text.size();) {
    if (text[i] < '0' || text[i] > '9') {
      ++i;
      continue;
    }
    DigitRun run{i, 0};
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
    run.length = i - run.start;
    runs.push_back(run);
  }
  return runs;
}

// Reading the short date's pattern is not free: it is read once per locale, and again when the
// user changes the locale while the program runs.
const std::array<Calendar::Unit, 3>& elementOrder() {
  static std::string locale;
  static std::array<Calendar::Unit, 3> order{};
  std::string now = Locale::currentIdentifier();
  if (locale.empty() || now != locale) {
    order = DateElements::shortDateOrder();
    locale = std::move(now);
  }
  return order;
}

std::size_t orderIndex(Calendar::Unit unit) {
  const auto& order = elementOrder();
  return static_cast<std::size_t>(std::ranges::find(order, unit) - order.begin());
}

int largestValue(Calendar::Unit unit) {
  return unit == Calendar::Unit::year ? 9999 : unit == Calendar::Unit::month ? 12 : 31;
}
}  // namespace

DatePicker::DatePicker() {
  setAccessibilityLabel("Date");
  // The shown date and the order its elements step in follow the user's locale.
  localeWatch_ = NotificationCenter::shared().addObserver(Locale::kCurrentLocaleDidChangeNotification, [this](const Notification&) {
    typed_.clear();
    setNeedsDisplay();
  });
}

DatePicker::~DatePicker() { NotificationCenter::shared().removeObserver(localeWatch_); }

void DatePicker::setDateValue(Date date) {
  if (!std::isfinite(date)) return;
  typed_.clear();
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
  if (local.x < stepperX) {
    if (const auto unit = elementAt(local.x); unit && elements_ == Elements::yearMonthDay) {
      finishTyping();
      selected_ = *unit;
      setNeedsDisplay();
    }
    return;
  }
  // The upper arrow steps up; in a flipped-agnostic way, compare against the middle.
  const double middle = frame().height() / 2;
  const bool upper = isFlipped() ? local.y < middle : local.y >= middle;
  step(upper ? 1 : -1);
}

bool DatePicker::keyDown(const Event& event) {
  if (!enabled_) return false;
  if (event.keyCode == KeyCode::upArrow || event.keyCode == KeyCode::downArrow) {
    finishTyping();
    step(event.keyCode == KeyCode::upArrow ? 1 : -1);
    return true;
  }
  return elements_ == Elements::yearMonthDay && typeDate(event);
}

bool DatePicker::typeDate(const Event& event) {
  if (event.modifierFlags & (ModifierFlag::command | ModifierFlag::control | ModifierFlag::option)) return false;
  if (event.keyCode == KeyCode::leftArrow || event.keyCode == KeyCode::rightArrow) {
    finishTyping();
    selectNeighbour(event.keyCode == KeyCode::rightArrow ? 1 : -1);
    return true;
  }
  if (event.characters.size() != 1) return false;
  const char typed = event.characters.front();
  if (typed >= '0' && typed <= '9') {
    typeDigit(typed - '0');
    return true;
  }
  if (typed == '/' || typed == '-' || typed == '.') {
    finishTyping();
    selectNeighbour(1);
    return true;
  }
  return false;
}

void DatePicker::typeDigit(int digit) {
  const std::size_t width = selected_ == Calendar::Unit::year ? 4 : 2;
  typed_.push_back(static_cast<char>('0' + digit));
  const int value = std::stoi(typed_);
  // A year counts once it has all four digits; a month or day shows each digit as it comes
  // and is complete when no further digit could follow ("3" for a month, "4" for a day).
  const bool complete = typed_.size() >= width || (selected_ != Calendar::Unit::year && value * 10 > largestValue(selected_));
  if (selected_ != Calendar::Unit::year || complete) {
    if (const auto moved = DateElements::setting(Calendar::current(), selected_, value, date_); moved && *moved != date_) {
      date_ = *moved;
      if (action_) action_();
    }
  }
  if (complete) {
    typed_.clear();
    selectNeighbour(1);
  }
  setNeedsDisplay();
}

void DatePicker::finishTyping() {
  const std::string typed = std::exchange(typed_, {});
  if (typed.empty() || selected_ != Calendar::Unit::year) return;
  int year = std::stoi(typed);
  if (typed.size() <= 2) year += 2000;
  if (const auto moved = DateElements::setting(Calendar::current(), Calendar::Unit::year, year, date_); moved && *moved != date_) {
    date_ = *moved;
    if (action_) action_();
  }
  setNeedsDisplay();
}

void DatePicker::didBecomeFirstResponder() {
  typed_.clear();
  if (elements_ == Elements::yearMonthDay) selected_ = elementOrder().front();
  setNeedsDisplay();
}

void DatePicker::didResignFirstResponder() { finishTyping(); }

void DatePicker::selectNeighbour(int offset) {
  const auto& order = elementOrder();
  const auto index = static_cast<int>(orderIndex(selected_));
  selected_ = order[static_cast<std::size_t>(std::clamp(index + offset, 0, static_cast<int>(order.size()) - 1))];
  setNeedsDisplay();
}

std::optional<Calendar::Unit> DatePicker::elementAt(double x) const {
  const std::string shown = text();
  const std::vector<DigitRun> runs = digitRuns(shown);
  if (runs.size() != elementOrder().size()) return std::nullopt;
  // The nearest number: a click on a separator picks the element beside it.
  std::size_t best = 0;
  double bestDistance = INFINITY;
  for (std::size_t i = 0; i < runs.size(); ++i) {
    const double left = kInset + TextLayout::width(shown.substr(0, runs[i].start), kFont);
    const double right = kInset + TextLayout::width(shown.substr(0, runs[i].start + runs[i].length), kFont);
    const double distance = x < left ? left - x : x > right ? x - right : 0;
    if (distance < bestDistance) {
      bestDistance = distance;
      best = i;
    }
  }
  return elementOrder()[best];
}

std::string DatePicker::shownText() const {
  std::string shown = text();
  if (typed_.empty() || elements_ != Elements::yearMonthDay) return shown;
  const std::vector<DigitRun> runs = digitRuns(shown);
  if (runs.size() != elementOrder().size()) return shown;
  const DigitRun& run = runs[orderIndex(selected_)];
  return shown.replace(run.start, run.length, typed_);
}

std::string DatePicker::describe() const {
  return "DatePicker \"" + text() + "\"" + (enabled_ ? "" : " disabled");
}

void DatePicker::draw(Canvas& canvas) {
  auto fromTop = canvas.save();
  canvas.runDown(frame().height());
  const AppearanceName appearance = effectiveAppearance();
  const double w = frame().width();
  const double h = frame().height();
  const double fieldWidth = std::max(0.0, w - kStepperWidth - 3);
  const Rect field = Rect::make(0, 0, fieldWidth, h);
  canvas.fillRect(field, Appearance::resolve(NamedColor::textBackground, appearance));
  canvas.strokeRect(field.insetBy(0.5, 0.5), Appearance::resolve(NamedColor::separator, appearance));
  const Color textColor = Appearance::resolve(enabled_ ? NamedColor::label : NamedColor::tertiaryLabel, appearance);
  const double top = (h - TextLayout::lineHeight(kFont)) / 2;
  const double baseline = top + TextLayout::ascent(kFont);
  const std::string shown = shownText();
  const Window* owner = window();
  const bool focused = owner && owner->firstResponder() == this && owner->isKeyWindow();
  if (const std::vector<DigitRun> runs = digitRuns(shown);
      focused && enabled_ && elements_ == Elements::yearMonthDay && runs.size() == elementOrder().size()) {
    const DigitRun& run = runs[orderIndex(selected_)];
    const double left = kInset + TextLayout::width(shown.substr(0, run.start), kFont);
    const double width = TextLayout::width(shown.substr(run.start, run.length), kFont);
    Color mark = Appearance::accentColor();
    mark.alpha = 0.3;
    canvas.fillRect(Rect::make(left - 1, top, width + 2, TextLayout::lineHeight(kFont)), mark);
  }
  canvas.drawText(shown, {kInset, baseline}, kFont, textColor);
  // The stepper beside the field: a rounded bezel split in two, a chevron up on the upper half
  // and one down on the lower, as the system draws its small stepper.
  const Rect stepper = Rect::make(w - kStepperWidth + 0.5, 1.5, kStepperWidth - 1, h - 3);
  canvas.fillRoundedRect(stepper, 4, Appearance::resolve(NamedColor::control, appearance));
  canvas.strokeRoundedRect(stepper, 4, Color::black(enabled_ ? 0.22 : 0.12));
  const double cx = stepper.midX();
  const double cy = stepper.midY();
  canvas.strokeLine({stepper.minX() + 2, cy}, {stepper.maxX() - 2, cy}, Color::black(0.1), 0.5);
  const Color arrow = Appearance::resolve(enabled_ ? NamedColor::controlText : NamedColor::tertiaryLabel, appearance);
  constexpr double kHalf = 2.5;
  constexpr double kRise = 2;
  const double upper = cy - (h - 3) / 4;
  const double lower = cy + (h - 3) / 4;
  canvas.strokeLine({cx - kHalf, upper + kRise / 2}, {cx, upper - kRise / 2}, arrow, 1.25);
  canvas.strokeLine({cx, upper - kRise / 2}, {cx + kHalf, upper + kRise / 2}, arrow, 1.25);
  canvas.strokeLine({cx - kHalf, lower - kRise / 2}, {cx, lower + kRise / 2}, arrow, 1.25);
  canvas.strokeLine({cx, lower + kRise / 2}, {cx + kHalf, lower - kRise / 2}, arrow, 1.25);
}

}  // namespace platform
