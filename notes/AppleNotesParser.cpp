/*
 * Turns the list script's raw text into notes in two passes: the answer is cut into records, then
 * each record into six fields. A record that does not fit is skipped on its own, so one broken
 * note never costs the rest of the list. The date field goes through `parseDate`, which hands six
 * checked integers to the calendar, and the other fields are copied out of the answer as they
 * stand.
 */
#include "notes/AppleNotesParser.h"

#include "notes/NotesText.h"
#include "platform/Calendar.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <string>

namespace AppleNotesParser {

namespace {

// A decimal integer with an optional sign and nothing else around it; values far beyond any
// calendar field are refused rather than wrapped.
std::optional<int32_t> decimalField(std::string_view text) {
  // `std::from_chars` takes a minus sign but no plus, so one plus is removed here: "+7" reads as
  // 7, while "+" and "++7" are refused by the next line.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty() || text.front() == '+') return std::nullopt;
  int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The end check refuses trailing characters, so "12a" is no number although its digits parse.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  constexpr int64_t kLimit = 1'000'000'000;
  if (value < -kLimit || value > kLimit) return std::nullopt;
  return static_cast<int32_t>(value);
}

}  // namespace

std::optional<platform::Date> parseDate(std::string_view text, std::string_view timeZoneID) {
  const std::vector<std::string_view> pieces = NotesText::split(text, "-");
  // The hyphen is always a separator here, so a date with a negative field does not read as one.
  if (pieces.size() != 6) return std::nullopt;
  std::array<int32_t, 6> fields{};
  for (std::size_t k = 0; k < pieces.size(); ++k) {
    const std::optional<int32_t> value = decimalField(pieces[k]);
    if (!value) return std::nullopt;
    fields[k] = *value;
  }
  // A Gregorian calendar, lenient as the system's: month 13 rolls into the next year.
  const platform::Calendar calendar =
      timeZoneID.empty() ? platform::Calendar::gregorian() : platform::Calendar(std::string(timeZoneID.substr(0, 256)));
  return calendar.date({.year = fields[0],
                        .month = fields[1],
                        .day = fields[2],
                        .hour = fields[3],
                        .minute = fields[4],
                        .second = fields[5]});
}

std::vector<AppleNote> parse(std::string_view answer, std::string_view timeZoneID) {
  std::vector<AppleNote> notes;
  for (std::string_view record : NotesText::split(answer, recordSeparator)) {
    // Each record ends with a separator, so the piece after the last one holds no note.
    if (NotesText::trimWhitespaceAndNewlines(record).empty()) continue;
    const std::vector<std::string_view> fields = NotesText::split(record, unitSeparator);
    // Nothing is escaped, so a title holding character 31 yields seven fields; the record is
    // dropped rather than read shifted.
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
