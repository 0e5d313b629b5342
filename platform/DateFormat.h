#pragma once

#include "platform/Time.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace platform {

// Formats dates with an ICU pattern ("yyyy-MM-dd HH:mm:ss.SSS"). Without a zone it uses the
// local one as the TZ environment variable says at the time the formatter is made.
class DateFormat {
 public:
  enum class Style { none, shortStyle, medium, longStyle, full };

  // `locale` is an ICU locale name; fixed machine formats use "en_US_POSIX" so that the
  // calendar and digits never follow the user's region.
  explicit DateFormat(const std::string& pattern, std::optional<std::string> timeZone = std::nullopt,
                      const std::string& locale = "en_US_POSIX");
  // The system's localized format from a template ("EEE", "MMMd", "EEE jmm"): the pattern the
  // locale writes those fields with, in its own order and words, in the local time zone. The
  // locale is the user's current one unless one is named.
  struct Template {
    Template(std::string fields, std::optional<std::string> locale = std::nullopt)  // NOLINT: converts on purpose
        : fields(std::move(fields)), locale(std::move(locale)) {}
    std::string fields;
    std::optional<std::string> locale;
  };
  explicit DateFormat(const Template& localized);
  // A date and a time style in the user's current locale and the local time zone; `none`
  // leaves that half out (both none: no format, empty texts).
  DateFormat(Style dateStyle, Style timeStyle);
  ~DateFormat();
  DateFormat(const DateFormat&) = delete;
  DateFormat& operator=(const DateFormat&) = delete;

  // Empty when the pattern could not be used.
  std::string format(Date date) const;
  // The date the whole of `text` names, read as the system's date(from:) reads it: strictly (not
  // leniently), with the fields the pattern lacks taken from 1 January 2000, 00:00:00 in the
  // formatter's zone; none when the text does not match or names no date.
  std::optional<Date> date(std::string_view text) const;
  // The pattern in use; empty when none could be made.
  std::string pattern() const;
  // The texts written for the "a" field.
  void setAMSymbol(const std::string& text);
  void setPMSymbol(const std::string& text);

  static std::string format(Date date, const std::string& pattern, std::optional<std::string> timeZone = std::nullopt);

  // The user's own formats: a date and time style in the user's current locale and local time
  // zone; `none` leaves that half out.
  static std::string localizedString(Date date, Style dateStyle, Style timeStyle);

 private:
  struct Formatter;
  std::unique_ptr<Formatter> formatter_;
};

}  // namespace platform
