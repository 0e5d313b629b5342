#pragma once

namespace usage {

// Byte-level searches of the log reader, vectorised where the processor allows.
namespace ByteScan {

// The first seven-byte "usage" key (quotes included) wholly inside [first, last), or nullptr.
[[nodiscard]] const char* usageKey(const char* first, const char* last);

// The same, also setting `lineFeed` to the last line feed before the key (before `last` when
// there is no key), or to nullptr: the line around a key is found in the same pass.
[[nodiscard]] const char* usageKeyAndLineFeed(const char* first, const char* last, const char*& lineFeed);

// `p` is just after a JSON string's opening quote. Returns the position of its closing quote
// once every byte up to it is valid JSON string content (escapes, surrogate pairs, UTF-8, no
// raw control bytes); nullptr when the string is invalid or does not end before `end`.
// `escaped` is set when the string holds a backslash escape.
[[nodiscard]] const char* stringEnd(const char* p, const char* end, bool& escaped);

// At a backslash: moves past one valid escape, a surrogate pair as a whole.
[[nodiscard]] bool skipEscape(const char*& p, const char* end);

// At a byte of 0x80 or more: moves past one well-formed UTF-8 sequence.
[[nodiscard]] bool skipUtf8(const char*& p, const char* end);

// Four hex digits as a number, or -1.
[[nodiscard]] int hex4(const char* p);

}  // namespace ByteScan
}  // namespace usage
