#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Text helpers for note bodies and note lists. Markup is matched on code points: our writers put
// text of any kind right beside a tag, so a combining mark or joiner after a ">" is text of its
// own and never hides the tag. The one pair kept whole is CR LF, a single line end: its LF is not
// a line feed of its own. Views passed in are assumed to start and end on such boundaries.
namespace NotesText {

inline constexpr std::size_t npos = std::string_view::npos;

// Whether a code point starts at byte offset pos (a malformed byte counts as one), other than the
// LF of a CR LF pair; the ends of s count as boundaries.
[[nodiscard]] bool isBoundary(std::string_view s, std::size_t pos);

// Exact, case-sensitive searches whose matches start and end on boundaries.
[[nodiscard]] std::size_t find(std::string_view s, std::string_view pattern, std::size_t from = 0);
[[nodiscard]] std::size_t rfind(std::string_view s, std::string_view pattern);
[[nodiscard]] bool startsWith(std::string_view s, std::string_view pattern, std::size_t at = 0);
[[nodiscard]] bool endsWith(std::string_view s, std::string_view pattern);
[[nodiscard]] bool contains(std::string_view s, std::string_view pattern);
// ASCII patterns only: letters match in either case.
[[nodiscard]] bool containsIgnoringCase(std::string_view s, std::string_view asciiPattern);
[[nodiscard]] bool endsWithIgnoringCase(std::string_view s, std::string_view asciiPattern);

// Byte length of the blank (space, LF, CR or tab, not part of a CR LF pair) at pos, else 0.
[[nodiscard]] std::size_t blankAt(std::string_view s, std::size_t pos);
// Whether s ends with a blank.
[[nodiscard]] bool endsWithBlank(std::string_view s);
// Whether the byte at pos is a space.
[[nodiscard]] bool isSpaceAt(std::string_view s, std::size_t pos);

// Tab and every Unicode space separator (the no-break space included); never line breaks.
[[nodiscard]] std::string_view trimHorizontal(std::string_view s);
// The above plus line breaks (LF, VT, FF, CR, NEL, LS, PS).
[[nodiscard]] std::string_view trimWhitespaceAndNewlines(std::string_view s);
// Whether s, read as code points, is only the characters trimHorizontal removes.
[[nodiscard]] bool isHorizontalSpaceOnly(std::string_view s);

// Full Unicode lower-casing without a locale.
[[nodiscard]] std::string lowercased(std::string_view s);
// Canonical composition, so byte equality means canonical equivalence.
[[nodiscard]] std::string nfc(std::string_view s);
// The form in which two lines compare: canonically equivalent lines are the same line, and a
// no-break space differs from a space.
[[nodiscard]] std::string comparableLine(std::string_view s);
// Case- and diacritic-insensitive form for searching, without a locale.
[[nodiscard]] std::string foldedForSearch(std::string_view s);

// Every byte offset where a user-perceived character (grapheme cluster) starts, followed by
// s.size(). Columns are counted in these; markup is not.
[[nodiscard]] std::vector<std::size_t> characterStarts(std::string_view s);
[[nodiscard]] std::size_t characterCount(std::string_view s);

// Plain byte-level replacement, left to right, never overlapping.
[[nodiscard]] std::string replaceAll(std::string_view s, std::string_view from, std::string_view to);
// Splits at every occurrence of sep, keeping empty pieces.
[[nodiscard]] std::vector<std::string_view> split(std::string_view s, std::string_view sep);
// CR LF → LF, then CR → LF.
[[nodiscard]] std::string unifyLineBreaks(std::string_view s);
// unifyLineBreaks, then trailing LFs removed: the line-end normal form of note text.
[[nodiscard]] std::string normalizedLineEnds(std::string_view s);

}  // namespace NotesText
