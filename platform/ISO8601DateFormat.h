#pragma once

#include "platform/Time.h"

#include <optional>
#include <string_view>

namespace platform {

// The system's ISO 8601 formatter with the internet date-time options (RFC 3339):
// "YYYY-MM-DDTHH:MM:SS", with fractional seconds exactly when the formatter is made with them,
// and a zone designator, "Z" or a signed "HH:MM" offset. A text without a zone, with a day its
// month does not have, a second of 60 or an offset beyond 23:59 is no date: it never rolls into
// another instant. Fast enough to read every line of a large log.
class ISO8601DateFormat {
 public:
  enum class Seconds { whole, fractional };
  explicit ISO8601DateFormat(Seconds seconds = Seconds::whole) : seconds_(seconds) {}

  [[nodiscard]] std::optional<Date> date(std::string_view text) const;

 private:
  Seconds seconds_;
};

}  // namespace platform
