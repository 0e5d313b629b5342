#pragma once

#include <string>
#include <string_view>

// Trimming of UTF-8 text at both ends, with the system's two character classes: white space
// (space separators and tab) and white space with line breaks (every White_Space character).
namespace TextTrim {
std::string whitespace(std::string_view text);
std::string whitespaceAndNewlines(std::string_view text);
// The same, as a view into `text`: nothing is copied, and only the blanks at the ends are read.
std::string_view whitespaceAndNewlinesView(std::string_view text);
}  // namespace TextTrim
