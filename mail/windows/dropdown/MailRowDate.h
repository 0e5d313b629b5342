#pragma once

#include "platform/Time.h"

namespace platform {
class Calendar;
}

namespace mail {

// Which kind of date a message row shows; the list's formatter makes the text.
namespace MailRowDate {

enum class Style { time, yesterday, weekday, monthDay, shortDate };

// By calendar days, not 24-hour spans: today (or a later day) shows the time, one day back
// "Yesterday", two to six days the weekday, a week or more month and day in this year,
// else the short date.
Style style(platform::Date date, platform::Date now, const platform::Calendar& calendar);

}  // namespace MailRowDate
}  // namespace mail
