#pragma once

#include "platform/Time.h"

#include <optional>
#include <string_view>

namespace usage {

// Reads the log timestamps: RFC 3339 date-times with or without fractional seconds, always
// with a zone designator ("Z" or a signed "HH:MM" offset). A string without a zone is not a
// timestamp. Made once per walk over the logs and handed to every line parse.
class ISOParser {
 public:
  ISOParser() = default;

  // Tries the fractional form first, then the whole-second form.
  [[nodiscard]] std::optional<platform::Date> date(std::string_view text) const;

 private:
  [[nodiscard]] static std::optional<platform::Date> read(std::string_view text, bool fractional);
};

}  // namespace usage
