#include "platform/Calendar.h"

#include <cmath>
#include <memory>
#include <unicode/gregocal.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

namespace platform {
namespace {

// Far beyond any date a person enters, and well inside what ICU handles.
constexpr double kLargestSeconds = 1.0e13;

std::unique_ptr<icu::Calendar> makeCalendar(const std::string& zone) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::TimeZone> timeZone(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(zone)));
  auto calendar = std::make_unique<icu::GregorianCalendar>(timeZone.release(), status);
  if (U_FAILURE(status)) return nullptr;
  return calendar;
}

bool placeable(Date date) { return std::isfinite(date) && std::fabs(unixTimeFromDate(date)) < kLargestSeconds; }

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

Calendar Calendar::current() {
  std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createDefault());
  icu::UnicodeString id;
  zone->getID(id);
  std::string text;
  id.toUTF8String(text);
  return Calendar(text);
}

std::optional<Date> Calendar::startOfDay(Date date) const {
  auto calendar = makeCalendar(timeZone_);
  if (!calendar) return std::nullopt;
  auto start = startOfDayMillis(*calendar, date);
  if (!start) return std::nullopt;
  return dateFromUnixTime(*start / 1000.0);
}

std::optional<int> Calendar::daysBetween(Date from, Date to) const {
  auto calendar = makeCalendar(timeZone_);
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
  auto calendar = makeCalendar(timeZone_);
  if (!calendar || !placeable(date)) return std::nullopt;
  UErrorCode status = U_ZERO_ERROR;
  calendar->setTime(unixTimeFromDate(date) * 1000.0, status);
  const int year = calendar->get(UCAL_EXTENDED_YEAR, status);
  if (U_FAILURE(status)) return std::nullopt;
  return year;
}

}  // namespace platform
