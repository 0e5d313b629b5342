#include "platform/DateFormat.h"

#include "platform/Locale.h"

#include <cmath>
#include <unicode/calendar.h>
#include <unicode/datefmt.h>
#include <unicode/dtfmtsym.h>
#include <unicode/dtptngen.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

namespace platform {

struct DateFormat::Formatter {
  std::unique_ptr<icu::SimpleDateFormat> icu;
};

namespace {

std::unique_ptr<icu::SimpleDateFormat> makeFormat(const icu::UnicodeString& pattern, const icu::Locale& locale,
                                                  const std::optional<std::string>& timeZone) {
  UErrorCode status = U_ZERO_ERROR;
  auto format = std::make_unique<icu::SimpleDateFormat>(pattern, locale, status);
  if (U_FAILURE(status)) return nullptr;
  // detectHostTimeZone reads TZ afresh; the ICU default zone is fixed at first use.
  icu::TimeZone* zone = timeZone ? icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(*timeZone))
                                 : icu::TimeZone::detectHostTimeZone();
  if (zone) format->adoptTimeZone(zone);
  // Texts are read strictly, as the system's formatters read them unless told otherwise.
  format->setLenient(false);
  return format;
}

icu::Locale userLocale() { return icu::Locale::createCanonical(Locale::currentIdentifier().c_str()); }

std::string utf8(const icu::UnicodeString& text) {
  std::string out;
  text.toUTF8String(out);
  return out;
}

}  // namespace

DateFormat::DateFormat(const std::string& pattern, std::optional<std::string> timeZone, const std::string& locale)
    : formatter_(std::make_unique<Formatter>()) {
  formatter_->icu = makeFormat(icu::UnicodeString::fromUTF8(pattern), icu::Locale::createCanonical(locale.c_str()), timeZone);
}

DateFormat::DateFormat(const Template& localized) : formatter_(std::make_unique<Formatter>()) {
  const icu::Locale locale = localized.locale ? icu::Locale::createCanonical(localized.locale->c_str()) : userLocale();
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::DateTimePatternGenerator> generator(icu::DateTimePatternGenerator::createInstance(locale, status));
  if (U_FAILURE(status) || !generator) return;
  const icu::UnicodeString pattern = generator->getBestPattern(icu::UnicodeString::fromUTF8(localized.fields), status);
  if (U_FAILURE(status)) return;
  formatter_->icu = makeFormat(pattern, locale, std::nullopt);
}

DateFormat::~DateFormat() = default;

std::string DateFormat::format(Date date) const {
  if (!formatter_->icu || !std::isfinite(date)) return {};
  const UDate millis = unixTimeFromDate(date) * 1000.0;
  icu::UnicodeString text;
  formatter_->icu->format(millis, text);
  return utf8(text);
}

std::optional<Date> DateFormat::date(std::string_view text) const {
  // Longer than any date anyone writes; such a text names none.
  constexpr std::size_t kLongestText = 1000;
  if (!formatter_->icu || text.size() > kLongestText) return std::nullopt;
  std::unique_ptr<icu::Calendar> calendar(formatter_->icu->getCalendar()->clone());
  if (!calendar) return std::nullopt;
  calendar->clear();
  calendar->set(UCAL_YEAR, 2000);
  calendar->setLenient(false);
  const icu::UnicodeString subject =
      icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  icu::ParsePosition position(0);
  formatter_->icu->parse(subject, *calendar, position);
  if (position.getErrorIndex() >= 0 || position.getIndex() != subject.length()) return std::nullopt;
  UErrorCode status = U_ZERO_ERROR;
  const UDate millis = calendar->getTime(status);
  if (U_FAILURE(status)) return std::nullopt;
  return dateFromUnixTime(millis / 1000.0);
}

std::string DateFormat::pattern() const {
  if (!formatter_->icu) return {};
  icu::UnicodeString text;
  formatter_->icu->toPattern(text);
  return utf8(text);
}

namespace {

void setMarker(icu::SimpleDateFormat& format, int index, const std::string& text) {
  auto symbols = std::make_unique<icu::DateFormatSymbols>(*format.getDateFormatSymbols());
  int count = 0;
  const icu::UnicodeString* current = symbols->getAmPmStrings(count);
  if (count < 2) return;
  icu::UnicodeString marks[] = {current[0], current[1]};
  marks[index] = icu::UnicodeString::fromUTF8(text);
  symbols->setAmPmStrings(marks, 2);
  format.adoptDateFormatSymbols(symbols.release());
}

}  // namespace

void DateFormat::setAMSymbol(const std::string& text) {
  if (formatter_->icu) setMarker(*formatter_->icu, 0, text);
}

void DateFormat::setPMSymbol(const std::string& text) {
  if (formatter_->icu) setMarker(*formatter_->icu, 1, text);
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

DateFormat::DateFormat(Style dateStyle, Style timeStyle) : formatter_(std::make_unique<Formatter>()) {
  if (dateStyle == Style::none && timeStyle == Style::none) return;
  std::unique_ptr<icu::DateFormat> format(
      icu::DateFormat::createDateTimeInstance(icuStyle(dateStyle), icuStyle(timeStyle), userLocale()));
  auto* simple = dynamic_cast<icu::SimpleDateFormat*>(format.get());
  if (!simple) return;
  if (icu::TimeZone* zone = icu::TimeZone::detectHostTimeZone()) simple->adoptTimeZone(zone);
  format.release();
  formatter_->icu.reset(simple);
}

std::string DateFormat::localizedString(Date date, Style dateStyle, Style timeStyle) {
  return DateFormat(dateStyle, timeStyle).format(date);
}

}  // namespace platform
