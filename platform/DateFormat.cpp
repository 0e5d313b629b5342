#include "platform/DateFormat.h"

#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

namespace platform {

struct DateFormat::Formatter {
  std::unique_ptr<icu::SimpleDateFormat> icu;
};

DateFormat::DateFormat(const std::string& pattern, std::optional<std::string> timeZone, const std::string& locale)
    : formatter_(std::make_unique<Formatter>()) {
  UErrorCode status = U_ZERO_ERROR;
  auto format = std::make_unique<icu::SimpleDateFormat>(icu::UnicodeString::fromUTF8(pattern),
                                                        icu::Locale::createCanonical(locale.c_str()), status);
  if (U_FAILURE(status)) return;
  // detectHostTimeZone reads TZ afresh; the ICU default zone is fixed at first use.
  icu::TimeZone* zone = timeZone ? icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(*timeZone))
                                 : icu::TimeZone::detectHostTimeZone();
  if (zone) format->adoptTimeZone(zone);
  formatter_->icu = std::move(format);
}

DateFormat::~DateFormat() = default;

std::string DateFormat::format(Date date) const {
  if (!formatter_->icu) return {};
  const UDate millis = unixTimeFromDate(date) * 1000.0;
  icu::UnicodeString text;
  formatter_->icu->format(millis, text);
  std::string out;
  text.toUTF8String(out);
  return out;
}

std::string DateFormat::format(Date date, const std::string& pattern, std::optional<std::string> timeZone) {
  return DateFormat(pattern, std::move(timeZone)).format(date);
}

namespace {

icu::DateFormat::EStyle icuStyle(DateFormat::Style style) {
  switch (style) {
    case DateFormat::Style::none: return icu::DateFormat::kNone;
    case DateFormat::Style::shortStyle: return icu::DateFormat::kShort;
    case DateFormat::Style::medium: return icu::DateFormat::kMedium;
    case DateFormat::Style::longStyle: return icu::DateFormat::kLong;
    case DateFormat::Style::full: return icu::DateFormat::kFull;
  }
  return icu::DateFormat::kNone;
}

}  // namespace

std::string DateFormat::localizedString(Date date, Style dateStyle, Style timeStyle) {
  if (dateStyle == Style::none && timeStyle == Style::none) return {};
  std::unique_ptr<icu::DateFormat> format(
      icu::DateFormat::createDateTimeInstance(icuStyle(dateStyle), icuStyle(timeStyle), icu::Locale::getDefault()));
  if (!format) return {};
  if (icu::TimeZone* zone = icu::TimeZone::detectHostTimeZone()) format->adoptTimeZone(zone);
  icu::UnicodeString text;
  format->format(unixTimeFromDate(date) * 1000.0, text);
  std::string out;
  text.toUTF8String(out);
  return out;
}

}  // namespace platform
