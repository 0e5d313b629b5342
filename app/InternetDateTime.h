#pragma once

#include "platform/Time.h"

#include <optional>
#include <string_view>

// RFC 3339 internet date-times, the one reader of the usage logs and the mail services:
// "YYYY-MM-DDTHH:MM:SS", a fraction of a second or none, and a zone designator ("Z" or a signed
// "HH:MM" offset). A string without a zone, with a day its month does not have, a second of 60
// or an offset beyond 23:59 is no date-time: it never rolls into another instant.
namespace InternetDateTime {

// Tries the form with a fraction first, then the whole-second form.
[[nodiscard]] std::optional<platform::Date> read(std::string_view text);

}  // namespace InternetDateTime
