#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Unicode services over UTF-8 text, shared by the text tools and mail: user-perceived
// characters (extended grapheme clusters), canonical normalisation, diacritic folding,
// character classes, splitting and joining. Text that is not well-formed UTF-8 is read with
// every broken sequence as U+FFFD, so what comes out is always well-formed (splitDroppingEmpty
// and join alone pass the bytes through).
namespace UnicodeText {

bool isValidUtf8(std::string_view bytes);
bool isAscii(std::string_view text);
// The text itself when it is well-formed, else a copy with U+FFFD for each broken sequence.
std::string repaired(std::string_view bytes);

std::u32string scalars(std::string_view text);
std::string utf8(std::u32string_view scalars);
void appendUtf8(std::string& out, char32_t scalar);
// Length in bytes of the scalar that starts at `index`; a broken sequence counts as one scalar
// of the bytes it spans, as `scalars` reads it.
std::size_t scalarLength(std::string_view text, std::size_t index);

// The characters of the text, each as its own UTF-8 text, in order.
std::vector<std::string> characters(std::string_view text);
std::size_t characterCount(std::string_view text);
// The byte offsets at which the characters of the text begin, followed by its length; for work
// where a split into strings would cost too much. A broken sequence stands alone, as the U+FFFD
// it reads as would. Empty text gives {0}.
std::vector<std::size_t> characterBounds(std::string_view wellFormed);
// The first `count` characters (the whole text when it has fewer).
std::string characterPrefix(std::string_view text, std::size_t count);
// The longest start of whole characters within both bounds: at most `maxCharacters` of them in
// at most `maxBytes` bytes (of the repaired text). Reads a few bytes past `maxBytes` and no more,
// however long the text, so one character of a million marks costs what is kept. A first
// character larger than `maxBytes` leaves nothing.
struct BoundedPrefix {
  std::string text;
  bool isWhole = true;  // nothing of the text was left out
};
BoundedPrefix characterPrefix(std::string_view text, std::size_t maxCharacters, std::size_t maxBytes);

std::string nfc(std::string_view text);
std::string nfd(std::string_view text);
// The platform's string equality: canonically equivalent texts are equal.
bool canonicallyEqual(std::string_view a, std::string_view b);

// Canonical decomposition with the combining diacritical marks taken off, composed again
// (é → e, Å → A); letters whose marks are part of the letter itself (ø, ł) stay.
std::string removingDiacritics(std::string_view text);

std::size_t utf16Length(std::string_view text);

using ScalarTest = bool (*)(char32_t);
// The pieces between the scalars `separator` selects, empty pieces left out.
std::vector<std::string> splitDroppingEmpty(std::string_view text, ScalarTest separator);
std::string join(const std::vector<std::string>& pieces, std::string_view separator);

// Classes of one scalar, from the Unicode character database.
bool isAlphabetic(char32_t c);
bool isNumeric(char32_t c);  // any numeric type: digits, other digits, numerals
bool isWhiteSpace(char32_t c);
// Tab and the space separators (white space that does not break a line).
bool isHorizontalWhiteSpace(char32_t c);
// Control and format characters (general categories Cc and Cf).
bool isControlOrFormat(char32_t c);
bool isUppercase(char32_t c);
bool isLowercase(char32_t c);
// Letters, marks and numbers of every script (the general categories L*, M* and N*).
bool isAlphanumeric(char32_t c);

}  // namespace UnicodeText
