#include "app/TextCase.h"

#include "app/UnicodeText.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

namespace TextCase {
namespace {

icu::UnicodeString unicode(std::string_view text) {
  return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size())));
}

std::string utf8(const icu::UnicodeString& text) {
  std::string out;
  text.toUTF8String(out);
  return out;
}

// ASCII maps within ASCII, so it needs no trip through UTF-16.
std::string asciiMapped(std::string_view text, char from, char to) {
  std::string out(text);
  for (char& c : out) {
    if (c >= from && c <= static_cast<char>(from + 25)) c = static_cast<char>(c - from + to);
  }
  return out;
}

}  // namespace

std::string upper(std::string_view text) {
  if (UnicodeText::isAscii(text)) return asciiMapped(text, 'a', 'A');
  return utf8(unicode(text).toUpper(icu::Locale::getRoot()));
}

std::string lower(std::string_view text) {
  if (UnicodeText::isAscii(text)) return asciiMapped(text, 'A', 'a');
  return utf8(unicode(text).toLower(icu::Locale::getRoot()));
}

}  // namespace TextCase
