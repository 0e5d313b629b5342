/*
 * Builds the headline text from a percent string and an optional time, as the format asks.
 */
#include "usage/BadgeFormat.h"

namespace usage {

std::string body(BadgeFormat format, std::string_view percent, const std::optional<std::string>& time, bool isShort) {
  switch (format) {
    case BadgeFormat::percent:
      return std::string(percent);
    case BadgeFormat::percentTime:
      if (time && !isShort) return std::string(percent) + "\u2009\u00B7\u2009" + *time;
      return std::string(percent);
    // With no time known, the percent is shown instead.
    case BadgeFormat::timeLeft:
      return time ? *time : std::string(percent);
  }
  return std::string(percent);
}

}  // namespace usage
