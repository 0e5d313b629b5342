#pragma once

#include "platform/Time.h"

#include <memory>
#include <optional>
#include <string>

namespace platform {

// Formats dates with an ICU pattern ("yyyy-MM-dd HH:mm:ss.SSS"). Without a zone it uses the
// local one as the TZ environment variable says at the time the formatter is made.
class DateFormat {
 public:
  // `locale` is an ICU locale name; fixed machine formats use "en_US_POSIX" so that the
  // calendar and digits never follow the user's region.
  explicit DateFormat(const std::string& pattern, std::optional<std::string> timeZone = std::nullopt,
                      const std::string& locale = "en_US_POSIX");
  ~DateFormat();
  DateFormat(const DateFormat&) = delete;
  DateFormat& operator=(const DateFormat&) = delete;

  // Empty when the pattern could not be used.
  std::string format(Date date) const;

  static std::string format(Date date, const std::string& pattern, std::optional<std::string> timeZone = std::nullopt);

  // The user's own formats: a date and time style in the user's locale and local time zone;
  // `none` leaves that half out.
  enum class Style { none, shortStyle, medium, longStyle, full };
  static std::string localizedString(Date date, Style dateStyle, Style timeStyle);

 private:
  struct Formatter;
  std::unique_ptr<Formatter> formatter_;
};

}  // namespace platform
