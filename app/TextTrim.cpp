#include "app/TextTrim.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace TextTrim {
namespace {

bool isWhitespace(UChar32 c) { return c == 0x09 || u_charType(c) == U_SPACE_SEPARATOR; }
bool isWhitespaceOrNewline(UChar32 c) { return u_hasBinaryProperty(c, UCHAR_WHITE_SPACE); }

template <class Test>
std::string trimmed(std::string_view text, Test test) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  const auto length = static_cast<std::int32_t>(text.size());
  std::int32_t start = 0;
  while (start < length) {
    std::int32_t next = start;
    UChar32 c = 0;
    U8_NEXT(bytes, next, length, c);
    if (c < 0 || !test(c)) break;
    start = next;
  }
  std::int32_t end = length;
  while (end > start) {
    std::int32_t previous = end;
    UChar32 c = 0;
    U8_PREV(bytes, start, previous, c);
    if (c < 0 || !test(c)) break;
    end = previous;
  }
  return std::string(text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start)));
}

}  // namespace

std::string whitespace(std::string_view text) { return trimmed(text, isWhitespace); }

std::string whitespaceAndNewlines(std::string_view text) { return trimmed(text, isWhitespaceOrNewline); }

}  // namespace TextTrim
