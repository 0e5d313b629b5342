#pragma once

#include "platform/Time.h"

#include <optional>
#include <string_view>

// RFC 3339 internet date-times as the usage logs and the mail services write them, read by the
// platform's ISO 8601 formatters: the one with fractional seconds first, then the whole-second one.
namespace InternetDateTime {

[[nodiscard]] std::optional<platform::Date> read(std::string_view text);

}  // namespace InternetDateTime
