#pragma once

#include "platform/Calendar.h"

#include <memory>
#include <unicode/calendar.h>

namespace platform {

// A fresh ICU calendar of `calendar`'s kind and zone, for platform code that edits dates field
// by field; none when ICU cannot make it.
std::unique_ptr<icu::Calendar> makeIcuCalendar(const Calendar& calendar);

}  // namespace platform
