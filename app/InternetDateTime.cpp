/*
 * Tries two formatters in turn, each built once on first use, and returns nothing only when the
 * whole-second one also fails to read the text.
 */
#include "app/InternetDateTime.h"

#include "platform/ISO8601DateFormat.h"

namespace InternetDateTime {

std::optional<platform::Date> read(std::string_view text) {
  static const platform::ISO8601DateFormat fractional(platform::ISO8601DateFormat::Seconds::fractional);
  static const platform::ISO8601DateFormat whole(platform::ISO8601DateFormat::Seconds::whole);
  if (auto withFraction = fractional.date(text)) return withFraction;
  return whole.date(text);
}

}  // namespace InternetDateTime
