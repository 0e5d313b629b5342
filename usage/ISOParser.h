#pragma once

#include "app/InternetDateTime.h"

#include <optional>
#include <string_view>

namespace usage {

// Reads the log timestamps: RFC 3339 date-times with or without fractional seconds, always
// with a zone designator ("Z" or a signed "HH:MM" offset). A string without a zone is not a
// timestamp. Handed to every line parse of a walk over the logs.
class ISOParser {
 public:
  ISOParser() = default;

  // Tries the fractional form first, then the whole-second form.
  [[nodiscard]] std::optional<platform::Date> date(std::string_view text) const { return InternetDateTime::read(text); }
};

}  // namespace usage
