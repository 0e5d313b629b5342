#include "app/TextTrim.h"

#include "app/UnicodeText.h"

#include <unicode/utf8.h>

namespace TextTrim {
namespace {

std::string_view trimmed(std::string_view text, UnicodeText::ScalarTest test) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  const auto length = static_cast<std::int32_t>(text.size());
  std::int32_t start = 0;
  while (start < length) {
    std::int32_t next = start;
    UChar32 c = 0;
    U8_NEXT(bytes, next, length, c);
    if (c < 0 || !test(static_cast<char32_t>(c))) break;
    start = next;
  }
  std::int32_t end = length;
  while (end > start) {
    std::int32_t previous = end;
    UChar32 c = 0;
    U8_PREV(bytes, start, previous, c);
    if (c < 0 || !test(static_cast<char32_t>(c))) break;
    end = previous;
  }
  return text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start));
}

}  // namespace

std::string whitespace(std::string_view text) { return std::string(trimmed(text, UnicodeText::isHorizontalWhiteSpace)); }

std::string whitespaceAndNewlines(std::string_view text) { return std::string(trimmed(text, UnicodeText::isWhiteSpace)); }

std::string_view whitespaceAndNewlinesView(std::string_view text) { return trimmed(text, UnicodeText::isWhiteSpace); }

}  // namespace TextTrim
