#pragma once

#include "notes/AppleNote.h"
#include "platform/Time.h"

#include <optional>
#include <string_view>
#include <vector>

// Reads the list script's answer: records ended by character 30, six fields joined by
// character 31 (id, name, plain text, date, folder, lock mark). Nothing in it is escaped.
namespace AppleNotesParser {

inline constexpr std::string_view recordSeparator = "\x1E";
inline constexpr std::string_view unitSeparator = "\x1F";

// The notes in answer order; broken records are dropped. timeZoneID names the zone the dates are
// read in; empty means the current one.
[[nodiscard]] std::vector<AppleNote> parse(std::string_view answer, std::string_view timeZoneID = {});

// "year-month-day-hours-minutes-seconds" in decimal, for example 2024-3-7-9-5-0.
[[nodiscard]] std::optional<platform::Date> parseDate(std::string_view text, std::string_view timeZoneID = {});

}  // namespace AppleNotesParser
