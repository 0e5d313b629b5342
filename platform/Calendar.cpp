#include "platform/Calendar.h"

#include "platform/CalendarIcu.h"
#include "platform/Locale.h"

#include <cmath>
#include <map>
#include <memory>
#include <string_view>
#include <unicode/gregocal.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

namespace platform {
namespace {

// Far beyond any date a person enters, and well inside what ICU handles.
constexpr double kLargestSeconds = 1.0e13;

std::unique_ptr<icu::Calendar> makeCalendar(const std::string& zone, const std::string& locale) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::TimeZone> timeZone(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(zone)));
  std::unique_ptr<icu::Calendar> calendar;
  if (locale.empty()) {
    calendar = std::make_unique<icu::GregorianCalendar>(timeZone.release(), status);
  } else {
    calendar.reset(icu::Calendar::createInstance(timeZone.release(), icu::Locale::createCanonical(locale.c_str()), status));
  }
  if (U_FAILURE(status)) return nullptr;
  return calendar;
}

// One calendar per zone, locale and thread: making one reads the zone data, which is far
// slower than the questions asked of it, and bucketing a month of log entries asks thousands.
icu::Calendar* cachedCalendar(const std::string& zone, const std::string& locale) {
  thread_local std::map<std::pair<std::string, std::string>, std::unique_ptr<icu::Calendar>> cache;
  const auto key = std::pair(zone, locale);
  auto found = cache.find(key);
  if (found != cache.end()) return found->second.get();
  auto made = makeCalendar(zone, locale);
  if (!made) return nullptr;
  if (cache.size() >= 8) cache.clear();
  return cache.emplace(key, std::move(made)).first->second.get();
}

bool placeable(Date date) { return std::isfinite(date) && std::fabs(unixTimeFromDate(date)) < kLargestSeconds; }

// One field of the date that holds `date`; none for a date the calendar can't place.
std::optional<int> fieldAt(icu::Calendar* calendar, Date date, UCalendarDateFields field) {
  if (!calendar || !placeable(date)) return std::nullopt;
  UErrorCode status = U_ZERO_ERROR;
  calendar->setTime(unixTimeFromDate(date) * 1000.0, status);
  const int value = calendar->get(field, status);
  if (U_FAILURE(status)) return std::nullopt;
  return value;
}

std::optional<UDate> startOfDayMillis(icu::Calendar& calendar, Date date) {
  if (!placeable(date)) return std::nullopt;
  UErrorCode status = U_ZERO_ERROR;
  calendar.setTime(unixTimeFromDate(date) * 1000.0, status);
  calendar.set(UCAL_HOUR_OF_DAY, 0);
  calendar.set(UCAL_MINUTE, 0);
  calendar.set(UCAL_SECOND, 0);
  calendar.set(UCAL_MILLISECOND, 0);
  const UDate start = calendar.getTime(status);
  if (U_FAILURE(status)) return std::nullopt;
  return start;
}

}  // namespace

namespace {

// The system's zone as it is now, the one DateFormat uses too.
std::string currentZone() { return TimeZone::current().identifier(); }

}  // namespace

std::unique_ptr<icu::Calendar> makeIcuCalendar(const Calendar& calendar) {
  return makeCalendar(calendar.timeZoneIdentifier(), calendar.localeIdentifier());
}

Calendar Calendar::current() { return Calendar(currentZone(), Locale::currentIdentifier()); }

Calendar Calendar::gregorian() { return Calendar(currentZone()); }

std::string Calendar::identifier() const {
  auto* calendar = cachedCalendar(timeZone_, locale_);
  return calendar ? std::string(calendar->getType()) : std::string("gregorian");
}

int Calendar::firstWeekday() const {
  auto* calendar = cachedCalendar(timeZone_, locale_);
  if (!calendar) return 1;
  UErrorCode status = U_ZERO_ERROR;
  const UCalendarDaysOfWeek first = calendar->getFirstDayOfWeek(status);
  return U_FAILURE(status) ? 1 : static_cast<int>(first);
}

std::optional<int> Calendar::weekday(Date date) const {
  return fieldAt(cachedCalendar(timeZone_, locale_), date, UCAL_DAY_OF_WEEK);
}

std::optional<Date> Calendar::startOfDay(Date date) const {
  auto* calendar = cachedCalendar(timeZone_, locale_);
  if (!calendar) return std::nullopt;
  auto start = startOfDayMillis(*calendar, date);
  if (!start) return std::nullopt;
  return dateFromUnixTime(*start / 1000.0);
}

std::optional<int> Calendar::daysBetween(Date from, Date to) const {
  auto calendar = makeCalendar(timeZone_, locale_);
  if (!calendar) return std::nullopt;
  auto end = startOfDayMillis(*calendar, to);
  auto start = startOfDayMillis(*calendar, from);
  if (!start || !end) return std::nullopt;
  UErrorCode status = U_ZERO_ERROR;
  calendar->setTime(*start, status);
  const int days = calendar->fieldDifference(*end, UCAL_DATE, status);
  if (U_FAILURE(status)) return std::nullopt;
  return days;
}

std::optional<int> Calendar::year(Date date) const {
  auto calendar = makeCalendar(timeZone_, locale_);
  if (!calendar || !placeable(date)) return std::nullopt;
  UErrorCode status = U_ZERO_ERROR;
  calendar->setTime(unixTimeFromDate(date) * 1000.0, status);
  // The year of the era, as the system's year component: 1 BC is 1, 2569 in the Buddhist era.
  const int year = calendar->get(UCAL_YEAR, status);
  if (U_FAILURE(status)) return std::nullopt;
  return year;
}

std::optional<Date> Calendar::startOfHour(Date date) const {
  auto* calendar = cachedCalendar(timeZone_, locale_);
  if (!calendar || !placeable(date)) return std::nullopt;
  UErrorCode status = U_ZERO_ERROR;
  const UDate millis = unixTimeFromDate(date) * 1000.0;
  calendar->setTime(millis, status);
  // Dropping the local minutes and seconds keeps a repeated hour's second pass its own hour.
  const int minute = calendar->get(UCAL_MINUTE, status);
  const int second = calendar->get(UCAL_SECOND, status);
  const int milli = calendar->get(UCAL_MILLISECOND, status);
  if (U_FAILURE(status)) return std::nullopt;
  const UDate start = std::floor(millis) - ((minute * 60.0 + second) * 1000.0 + milli);
  return dateFromUnixTime(start / 1000.0);
}

std::optional<int> Calendar::hourOfDay(Date date) const {
  return fieldAt(cachedCalendar(timeZone_, locale_), date, UCAL_HOUR_OF_DAY);
}

std::optional<Date> Calendar::addingDays(Date date, int days) const {
  auto* calendar = cachedCalendar(timeZone_, locale_);
  if (!calendar || !placeable(date)) return std::nullopt;
  UErrorCode status = U_ZERO_ERROR;
  calendar->setTime(unixTimeFromDate(date) * 1000.0, status);
  calendar->add(UCAL_DATE, days, status);
  const UDate moved = calendar->getTime(status);
  if (U_FAILURE(status) || !placeable(dateFromUnixTime(moved / 1000.0))) return std::nullopt;
  return dateFromUnixTime(moved / 1000.0);
}

std::optional<Date> Calendar::addingMonths(Date date, int months) const { return adding(Unit::month, date, months); }

std::optional<Date> Calendar::adding(Unit unit, Date date, int amount) const {
  auto* calendar = cachedCalendar(timeZone_, locale_);
  if (!calendar || !placeable(date)) return std::nullopt;
  UErrorCode status = U_ZERO_ERROR;
  calendar->setTime(unixTimeFromDate(date) * 1000.0, status);
  const UCalendarDateFields field = unit == Unit::year ? UCAL_YEAR : unit == Unit::month ? UCAL_MONTH : UCAL_DATE;
  calendar->add(field, amount, status);
  const UDate moved = calendar->getTime(status);
  if (U_FAILURE(status) || !placeable(dateFromUnixTime(moved / 1000.0))) return std::nullopt;
  return dateFromUnixTime(moved / 1000.0);
}

std::optional<Date> Calendar::settingTime(Date date, int hour, int minute) const {
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59) return std::nullopt;
  auto* calendar = cachedCalendar(timeZone_, locale_);
  if (!calendar || !placeable(date)) return std::nullopt;
  UErrorCode status = U_ZERO_ERROR;
  calendar->setTime(unixTimeFromDate(date) * 1000.0, status);
  calendar->set(UCAL_HOUR_OF_DAY, hour);
  calendar->set(UCAL_MINUTE, minute);
  calendar->set(UCAL_SECOND, 0);
  calendar->set(UCAL_MILLISECOND, 0);
  // A wall time the clock skips matches the next time that exists (the end of the gap), as the
  // system's default matching does; the shared calendar gets its own option back afterwards.
  const UCalendarWallTimeOption before = calendar->getSkippedWallTimeOption();
  calendar->setSkippedWallTimeOption(UCAL_WALLTIME_NEXT_VALID);
  const UDate at = calendar->getTime(status);
  calendar->setSkippedWallTimeOption(before);
  if (U_FAILURE(status)) return std::nullopt;
  return dateFromUnixTime(at / 1000.0);
}

std::optional<Date> Calendar::addingHours(Date date, int hours) const {
  const Date moved = date + hours * 3600.0;
  if (!placeable(date) || !placeable(moved)) return std::nullopt;
  return moved;
}

}  // namespace platform

namespace platform {

TimeZone Calendar::timeZone() const { return TimeZone::named(timeZone_).value_or(TimeZone::gmt()); }

std::optional<Calendar::Components> Calendar::components(Date date) const {
  auto* calendar = cachedCalendar(timeZone_, locale_);
  if (!calendar || !placeable(date)) return std::nullopt;
  UErrorCode status = U_ZERO_ERROR;
  calendar->setTime(unixTimeFromDate(date) * 1000.0, status);
  Components out{.era = calendar->get(UCAL_ERA, status),
                 .year = calendar->get(UCAL_YEAR, status),
                 .month = calendar->get(UCAL_MONTH, status) + 1,
                 .day = calendar->get(UCAL_DATE, status),
                 .hour = calendar->get(UCAL_HOUR_OF_DAY, status),
                 .minute = calendar->get(UCAL_MINUTE, status),
                 .second = calendar->get(UCAL_SECOND, status)};
  if (U_FAILURE(status)) return std::nullopt;
  return out;
}

std::optional<Date> Calendar::date(const Components& components) const {
  auto* calendar = cachedCalendar(timeZone_, locale_);
  if (!calendar) return std::nullopt;
  UErrorCode status = U_ZERO_ERROR;
  calendar->clear();
  // Without an era ICU takes the calendar's default one: AD, or the Japanese calendar's current era.
  if (components.era) calendar->set(UCAL_ERA, *components.era);
  calendar->set(UCAL_YEAR, components.year.value_or(1));
  calendar->set(UCAL_MONTH, components.month.value_or(1) - 1);  // ICU counts months from 0
  calendar->set(UCAL_DATE, components.day.value_or(1));
  calendar->set(UCAL_HOUR_OF_DAY, components.hour.value_or(0));
  calendar->set(UCAL_MINUTE, components.minute.value_or(0));
  calendar->set(UCAL_SECOND, components.second.value_or(0));
  const UDate millis = calendar->getTime(status);
  if (U_FAILURE(status) || !placeable(dateFromUnixTime(millis / 1000.0))) return std::nullopt;
  return dateFromUnixTime(millis / 1000.0);
}

bool Calendar::isValidDate(const Components& wanted) const {
  const auto formed = date(wanted);
  if (!formed) return false;
  const auto read = components(*formed);
  if (!read) return false;
  const auto agrees = [](const std::optional<int>& want, const std::optional<int>& got) { return !want || want == got; };
  return agrees(wanted.era, read->era) && agrees(wanted.year, read->year) && agrees(wanted.month, read->month) &&
         agrees(wanted.day, read->day) && agrees(wanted.hour, read->hour) && agrees(wanted.minute, read->minute) &&
         agrees(wanted.second, read->second);
}

}  // namespace platform
