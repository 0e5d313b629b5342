#pragma once

#include "platform/Time.h"
#include "platform/TimeZone.h"

#include <optional>
#include <string>

namespace platform {

// A calendar in one time zone, for day arithmetic (ICU underneath).
class Calendar {
 public:
  // The user's calendar: the one the user's current locale names (Gregorian, Buddhist,
  // Japanese, ...), with that locale's first weekday, in the system's current time zone.
  static Calendar current();
  // The Gregorian calendar in the system's current time zone, whatever the user's locale.
  static Calendar gregorian();
  // Gregorian. An unknown zone identifier behaves as UTC.
  explicit Calendar(std::string timeZoneIdentifier) : timeZone_(std::move(timeZoneIdentifier)) {}
  // The calendar and week rules of an ICU locale ("de_DE", "th_TH"); an empty locale is Gregorian.
  Calendar(std::string timeZoneIdentifier, std::string localeIdentifier)
      : timeZone_(std::move(timeZoneIdentifier)), locale_(std::move(localeIdentifier)) {}

  const std::string& timeZoneIdentifier() const { return timeZone_; }
  // The zone the calendar works in (GMT for an identifier the system does not know).
  TimeZone timeZone() const;
  // The locale whose calendar this is; empty for the plain Gregorian one.
  const std::string& localeIdentifier() const { return locale_; }
  // The calendar's kind as the system names it: "gregorian", "buddhist", "japanese", ...
  std::string identifier() const;
  // The first day of the week, 1 for Sunday to 7 for Saturday.
  int firstWeekday() const;

  // The first instant of the day that holds `date`; none for a date the calendar can't place.
  std::optional<Date> startOfDay(Date date) const;
  // Whole calendar days from the start of `from`'s day to the start of `to`'s day.
  std::optional<int> daysBetween(Date from, Date to) const;
  // The year of its era that holds `date`, as the system's year component (1 BC is 1, the
  // Buddhist calendar's 2569); none for a date the calendar can't place.
  std::optional<int> year(Date date) const;
  // The weekday that holds `date`, 1 for Sunday to 7 for Saturday.
  std::optional<int> weekday(Date date) const;
  // The first instant of the local hour that holds `date`.
  std::optional<Date> startOfHour(Date date) const;
  // The local hour of the day, 0 to 23, that holds `date`.
  std::optional<int> hourOfDay(Date date) const;
  // `date` moved by whole calendar days, keeping the wall-clock time.
  std::optional<Date> addingDays(Date date, int days) const;
  // `date` moved by whole months, the day kept or cut to the last of a shorter month.
  std::optional<Date> addingMonths(Date date, int months) const;
  // `date` with one of its year, month (1-12) or day moved by `amount`, the others kept; a day
  // past the end of the new month is cut to its last day.
  enum class Unit { year, month, day };
  std::optional<Date> adding(Unit unit, Date date, int amount) const;
  // The day that holds `date` at hour:minute:00 on the local clock, as the system's
  // date(bySettingHour:minute:second:of:): a time the clock skips gives the next time that
  // exists, the end of the gap (02:30 on a day that jumps from 02:00 to 03:00 gives 03:00); none for an hour outside 0-23, a minute outside 0-59 or a date the
  // calendar can't place.
  std::optional<Date> settingTime(Date date, int hour, int minute) const;
  // A date's fields in this calendar, as the system's DateComponents: a year of its era, a
  // month 1-12, a day of the month, an hour 0-23; a field left out is absent.
  struct Components {
    std::optional<int> era{};
    std::optional<int> year{};
    std::optional<int> month{};
    std::optional<int> day{};
    std::optional<int> hour{};
    std::optional<int> minute{};
    std::optional<int> second{};
    bool operator==(const Components&) const = default;
  };
  // Every field of the date that holds `date`; none for a date the calendar can't place.
  std::optional<Components> components(Date date) const;
  // The date the fields name, leniently as the system's: month 13 is January of the next year,
  // a wall time the clock skips lands past the gap; a field left out takes its lowest value
  // (the calendar's present era, year 1, month 1, day 1, 00:00:00). None when no date can be formed.
  std::optional<Date> date(const Components& components) const;
  // Whether the fields that are present name a date that exists in this calendar, as they
  // read again from the date they form (the system's isValidDate(in:)): 29 February 2027 does
  // not, nor does a wall time the clock skips.
  bool isValidDate(const Components& components) const;
  // `date` moved by hours of elapsed time.
  std::optional<Date> addingHours(Date date, int hours) const;

 private:
  std::string timeZone_;
  std::string locale_;
};

}  // namespace platform
