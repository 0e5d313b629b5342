#pragma once

#include "platform/Calendar.h"
#include "platform/Time.h"
#include "platform/View.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace platform {

// A date picker in the text-field-and-stepper style showing year, month and day: the date in
// the short date style beside a pair of arrows. The arrows (or the up and down keys) step the
// selected element; a click on an element, the left and right keys or a typed separator select
// another; typed digits fill the selected element, moving on once it is complete. A disabled
// picker keeps its date and takes no input. As a time picker it shows hours and minutes
// instead; stepping one wraps within its range, the other kept.
class DatePicker : public View {
 public:
  enum class Elements { yearMonthDay, hourMinute };
  enum class TimeElement { hour, minute };

  static constexpr double kStepperWidth = 13;
  static constexpr double kHeight = 22;

  DatePicker();
  ~DatePicker() override;
  DatePicker(const DatePicker&) = delete;
  DatePicker& operator=(const DatePicker&) = delete;

  Date dateValue() const { return date_; }
  // Also drops digits typed but not yet taken.
  void setDateValue(Date date);
  bool isEnabled() const { return enabled_; }
  void setEnabled(bool enabled) { enabled_ = enabled; }
  Calendar::Unit selectedElement() const { return selected_; }
  void selectElement(Calendar::Unit unit) { selected_ = unit; }
  Elements elements() const { return elements_; }
  void setElements(Elements elements);
  TimeElement selectedTimeElement() const { return selectedTime_; }
  void selectTimeElement(TimeElement element) { selectedTime_ = element; }
  void setAction(std::function<void()> action) { action_ = std::move(action); }
  // One step of the selected element up or down; nothing while disabled.
  void stepUp() { step(1); }
  void stepDown() { step(-1); }
  // The text the field shows.
  std::string text() const;

  Size intrinsicContentSize() const override;
  bool acceptsFirstResponder() const override { return enabled_; }
  void mouseDown(const Event& event) override;
  bool keyDown(const Event& event) override;
  std::string describe() const override;

 protected:
  void draw(Canvas& canvas) override;
  // Coming into focus selects the first element shown; leaving takes a year typed short of
  // four digits.
  void didBecomeFirstResponder() override;
  void didResignFirstResponder() override;

 private:
  void step(int amount);
  bool typeDate(const Event& event);
  void typeDigit(int digit);
  // Drops the digits typed so far, taking a year typed short of four digits (two mean 20xx).
  void finishTyping();
  void selectNeighbour(int offset);
  // The element under `x` (in the bounds), if it falls on one of the shown numbers.
  std::optional<Calendar::Unit> elementAt(double x) const;
  // The shown text with the digits typed so far in place of the selected element's number.
  std::string shownText() const;
  std::string typed_;
  Date date_ = 0;
  bool enabled_ = true;
  Calendar::Unit selected_ = Calendar::Unit::day;
  Elements elements_ = Elements::yearMonthDay;
  TimeElement selectedTime_ = TimeElement::minute;
  std::function<void()> action_;
  std::uint64_t localeWatch_ = 0;
};

}  // namespace platform
