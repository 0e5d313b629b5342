#pragma once

#include "platform/Calendar.h"
#include "platform/Time.h"

#include <array>
#include <optional>

namespace platform {

// The year, month and day of a date as a date field edits them one at a time.
class DateElements {
 public:
  // The elements in the order the user's short date writes them (month, day, year in the US).
  static std::array<Calendar::Unit, 3> shortDateOrder();
  // `date` with one element set to `value` in `calendar`, the others and the time of day kept,
  // a day past the end of the month cut to its last day; none for a value outside the element's
  // range (years 1 to 9999, months 1 to 12, days 1 to 31).
  static std::optional<Date> setting(const Calendar& calendar, Calendar::Unit unit, int value, Date date);
};

}  // namespace platform
