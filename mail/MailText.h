#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace mail {

// Unicode text rules shared by the mail helpers: the character classes, case mapping,
// canonical comparison and user-perceived characters the mail code relies on. Text is
// UTF-8; a malformed byte counts as one U+FFFD.
namespace MailText {

// Horizontal white space: tab and the space separators.
bool isWhitespace(char32_t c);
// White space plus line feed, vertical tab, form feed, carriage return, NEL and the line
// and paragraph separators.
bool isWhitespaceOrNewline(char32_t c);
// Control and format characters.
bool isControl(char32_t c);
// Any character with the Unicode White_Space property.
bool isUnicodeWhiteSpace(char32_t c);

// Length in bytes of the scalar that starts at `index`; 1 for a malformed byte.
std::size_t scalarLength(std::string_view text, std::size_t index);
std::u32string scalars(std::string_view text);
std::string utf8(std::u32string_view scalars);
bool isASCII(std::string_view text);

using Predicate = bool (*)(char32_t);
std::string trim(std::string_view text, Predicate drop);
// Splits at every character the predicate selects and drops empty pieces.
std::vector<std::string> splitDroppingEmpty(std::string_view text, Predicate separator);
std::string join(const std::vector<std::string>& pieces, std::string_view separator);

// Full Unicode lower-case mapping, independent of the locale.
std::string lowercased(std::string_view text);
// Canonical composition, for comparing texts as Unicode strings.
std::string canonical(std::string_view text);
// Equal as Unicode strings: canonically equivalent texts are equal.
bool equal(std::string_view a, std::string_view b);

// User-perceived characters (extended grapheme clusters).
std::size_t characterCount(std::string_view text);
std::string characterPrefix(std::string_view text, std::size_t count);

}  // namespace MailText
}  // namespace mail
