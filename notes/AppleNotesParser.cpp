#include "notes/AppleNotesParser.h"

#include "notes/NotesText.h"

#include <unicode/gregocal.h>
#include <unicode/timezone.h>

#include <array>
#include <charconv>
#include <cstdint>
#include <memory>

namespace AppleNotesParser {

namespace {

// A decimal integer with an optional sign and nothing else around it; values far beyond any
// calendar field are refused rather than wrapped.
std::optional<int32_t> decimalField(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty() || text.front() == '+') return std::nullopt;
  int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  constexpr int64_t kLimit = 1'000'000'000;
  if (value < -kLimit || value > kLimit) return std::nullopt;
  return static_cast<int32_t>(value);
}

std::unique_ptr<icu::TimeZone> timeZoneNamed(std::string_view id) {
  if (id.empty()) return std::unique_ptr<icu::TimeZone>(icu::TimeZone::createDefault());
  const auto length = static_cast<int32_t>(std::min<std::size_t>(id.size(), 256));
  return std::unique_ptr<icu::TimeZone>(
      icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(icu::StringPiece(id.data(), length))));
}

}  // namespace

std::optional<platform::Date> parseDate(std::string_view text, std::string_view timeZoneID) {
  const std::vector<std::string_view> pieces = NotesText::split(text, "-");
  if (pieces.size() != 6) return std::nullopt;
  std::array<int32_t, 6> fields{};
  for (std::size_t k = 0; k < pieces.size(); ++k) {
    const std::optional<int32_t> value = decimalField(pieces[k]);
    if (!value) return std::nullopt;
    fields[k] = *value;
  }
  std::unique_ptr<icu::TimeZone> zone = timeZoneNamed(timeZoneID);
  if (!zone) return std::nullopt;
  UErrorCode status = U_ZERO_ERROR;
  icu::GregorianCalendar calendar(zone.release(), status);
  if (U_FAILURE(status)) return std::nullopt;
  // Lenient like the system calendar: month 13 rolls into the next year.
  calendar.setLenient(true);
  calendar.clear();
  calendar.set(UCAL_YEAR, fields[0]);
  calendar.set(UCAL_MONTH, fields[1] - 1);  // ICU counts months from 0
  calendar.set(UCAL_DATE, fields[2]);
  calendar.set(UCAL_HOUR_OF_DAY, fields[3]);
  calendar.set(UCAL_MINUTE, fields[4]);
  calendar.set(UCAL_SECOND, fields[5]);
  const UDate millis = calendar.getTime(status);
  if (U_FAILURE(status)) return std::nullopt;
  return platform::dateFromUnixTime(millis / 1000.0);
}

std::vector<AppleNote> parse(std::string_view answer, std::string_view timeZoneID) {
  std::vector<AppleNote> notes;
  for (std::string_view record : NotesText::split(answer, recordSeparator)) {
    if (NotesText::trimWhitespaceAndNewlines(record).empty()) continue;
    const std::vector<std::string_view> fields = NotesText::split(record, unitSeparator);
    if (fields.size() != 6) continue;
    const std::optional<platform::Date> modified = parseDate(fields[3], timeZoneID);
    if (!modified) continue;
    notes.push_back(AppleNote{
        .id = std::string(fields[0]),
        .title = std::string(fields[1]),
        .plaintext = std::string(fields[2]),
        .modified = *modified,
        .folder = std::string(fields[4]),
        .locked = fields[5] == "1",
    });
  }
  return notes;
}

}  // namespace AppleNotesParser
