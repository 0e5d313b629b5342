#include "platform/DateElements.h"

#include "platform/CalendarIcu.h"
#include "platform/Locale.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <unicode/datefmt.h>
#include <unicode/smpdtfmt.h>

namespace platform {

std::array<Calendar::Unit, 3> DateElements::shortDateOrder() {
  constexpr std::array<Calendar::Unit, 3> fallback = {Calendar::Unit::month, Calendar::Unit::day, Calendar::Unit::year};
  std::unique_ptr<icu::DateFormat> format(icu::DateFormat::createDateInstance(icu::DateFormat::kShort, icu::Locale::createCanonical(Locale::currentIdentifier().c_str())));
  const auto* simple = dynamic_cast<const icu::SimpleDateFormat*>(format.get());
  if (!simple) return fallback;
  icu::UnicodeString pattern;
  simple->toPattern(pattern);
  std::string text;
  pattern.toUTF8String(text);
  const auto at = [&](char letter) { return text.find(letter); };
  std::array<std::pair<std::size_t, Calendar::Unit>, 3> placed = {
      {{at('y'), Calendar::Unit::year}, {at('M'), Calendar::Unit::month}, {at('d'), Calendar::Unit::day}}};
  if (std::ranges::any_of(placed, [](const auto& p) { return p.first == std::string::npos; })) return fallback;
  std::ranges::sort(placed, {}, &std::pair<std::size_t, Calendar::Unit>::first);
  return {placed[0].second, placed[1].second, placed[2].second};
}

std::optional<Date> DateElements::setting(const Calendar& calendar, Calendar::Unit unit, int value, Date date) {
  const int largest = unit == Calendar::Unit::year ? 9999 : unit == Calendar::Unit::month ? 12 : 31;
  if (value < 1 || value > largest || !std::isfinite(date)) return std::nullopt;
  UErrorCode status = U_ZERO_ERROR;
  const auto made = makeIcuCalendar(calendar);
  if (!made) return std::nullopt;
  icu::Calendar& icuCalendar = *made;
  icuCalendar.setTime(unixTimeFromDate(date) * 1000.0, status);
  const int day = icuCalendar.get(UCAL_DATE, status);
  if (unit == Calendar::Unit::day) {
    icuCalendar.set(UCAL_DATE, 1);
    icuCalendar.set(UCAL_DATE, std::min(value, icuCalendar.getActualMaximum(UCAL_DATE, status)));
  } else {
    // On the first of the month first, so setting the month or year never runs into the next.
    icuCalendar.set(UCAL_DATE, 1);
    icuCalendar.set(unit == Calendar::Unit::year ? UCAL_YEAR : UCAL_MONTH, unit == Calendar::Unit::year ? value : value - 1);
    icuCalendar.set(UCAL_DATE, std::min(day, icuCalendar.getActualMaximum(UCAL_DATE, status)));
  }
  const UDate moved = icuCalendar.getTime(status);
  if (U_FAILURE(status)) return std::nullopt;
  return dateFromUnixTime(moved / 1000.0);
}

}  // namespace platform
