#include "mail/windows/dropdown/MailRowDate.h"

#include "platform/Calendar.h"

namespace mail::MailRowDate {

Style style(platform::Date date, platform::Date now, const platform::Calendar& calendar) {
  const std::optional<int> days = calendar.daysBetween(date, now);
  if (!days || *days <= 0) return Style::time;
  if (*days == 1) return Style::yesterday;
  if (*days <= 6) return Style::weekday;
  const std::optional<int> year = calendar.year(date);
  return year && year == calendar.year(now) ? Style::monthDay : Style::shortDate;
}

}  // namespace mail::MailRowDate
