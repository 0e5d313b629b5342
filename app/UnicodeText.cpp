#include "app/UnicodeText.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <unicode/brkiter.h>
#include <unicode/bytestream.h>
#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utext.h>
#include <unicode/utf8.h>

namespace UnicodeText {
namespace {

icu::UnicodeString unicode(std::string_view text) {
  return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size())));
}

std::string toUtf8(const icu::UnicodeString& text) {
  std::string out;
  text.toUTF8String(out);
  return out;
}

struct Scalar {
  char32_t value;
  std::size_t length;
};

// The scalar at `index`, U+FFFD for a broken sequence, and the bytes it spans.
Scalar scalarAt(std::string_view text, std::size_t index) {
  // No scalar spans more than four bytes, so a window of four reads it whole.
  const std::string_view window = text.substr(index, 4);
  const auto* data = reinterpret_cast<const std::uint8_t*>(window.data());
  std::int32_t next = 0;
  UChar32 c = 0;
  U8_NEXT(data, next, static_cast<std::int32_t>(window.size()), c);
  return {c < 0 ? U'\uFFFD' : static_cast<char32_t>(c), static_cast<std::size_t>(next)};
}

// Making a break iterator loads rules; keep one per thread and reuse it.
icu::BreakIterator* characterIterator() {
  thread_local std::unique_ptr<icu::BreakIterator> iterator = [] {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> made(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status)) made.reset();
    return made;
  }();
  return iterator.get();
}

std::string normalized(std::string_view text, const icu::Normalizer2* (*instance)(UErrorCode&)) {
  // ASCII is already in every normal form.
  if (isAscii(text)) return std::string(text);
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* normalizer = instance(status);
  if (U_FAILURE(status) || normalizer == nullptr) return std::string(text);
  const std::string input = repaired(text);
  const icu::StringPiece piece(input.data(), static_cast<std::int32_t>(input.size()));
  if (normalizer->isNormalizedUTF8(piece, status) && U_SUCCESS(status)) return input;
  status = U_ZERO_ERROR;
  std::string out;
  icu::StringByteSink<std::string> sink(&out, static_cast<std::int32_t>(input.size()));
  normalizer->normalizeUTF8(0, piece, sink, nullptr, status);
  if (U_FAILURE(status)) return input;
  return out;
}

// The blocks named Combining Diacritical Marks (with their Extended, Supplement, for Symbols
// and Half Marks companions). Marks of other scripts (viramas, vowel signs, kana voicing) are
// part of their letters and stay.
bool isCombiningDiacritic(char32_t c) {
  return (c >= 0x0300 && c <= 0x036F) || (c >= 0x1AB0 && c <= 0x1AFF) || (c >= 0x1DC0 && c <= 0x1DFF) ||
         (c >= 0x20D0 && c <= 0x20FF) || (c >= 0xFE20 && c <= 0xFE2F);
}

// In ASCII every byte is a character of its own but for CR LF, which is one (the only ASCII
// pair the grapheme rules join), so ASCII needs no break iterator.
std::size_t asciiCharacterEnd(std::string_view ascii, std::size_t at) {
  const bool lineEndPair = ascii[at] == '\r' && at + 1 < ascii.size() && ascii[at + 1] == '\n';
  return at + (lineEndPair ? 2 : 1);
}

std::size_t asciiLineEndPairs(std::string_view ascii) {
  std::size_t pairs = 0;
  for (std::size_t at = ascii.find("\r\n"); at != std::string_view::npos; at = ascii.find("\r\n", at + 2)) ++pairs;
  return pairs;
}

}  // namespace

bool isValidUtf8(std::string_view bytes) {
  if (isAscii(bytes)) return true;
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
  const auto length = static_cast<std::int32_t>(bytes.size());
  std::int32_t index = 0;
  while (index < length) {
    if (data[index] < 0x80) {
      ++index;
      continue;
    }
    UChar32 c = 0;
    U8_NEXT(data, index, length, c);
    if (c < 0) return false;
  }
  return true;
}

bool isAscii(std::string_view text) {
  // Eight bytes at a time: long texts are checked on every quick-search keystroke.
  constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;
  std::size_t at = 0;
  for (; at + 8 <= text.size(); at += 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, text.data() + at, 8);
    if (word & kHighBits) return false;
  }
  return std::all_of(text.begin() + static_cast<std::ptrdiff_t>(at), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

std::string repaired(std::string_view bytes) {
  if (isValidUtf8(bytes)) return std::string(bytes);
  return toUtf8(unicode(bytes));
}

std::u32string scalars(std::string_view text) {
  std::u32string out;
  out.reserve(text.size());
  const auto* data = reinterpret_cast<const std::uint8_t*>(text.data());
  const auto length = static_cast<std::int32_t>(text.size());
  std::int32_t index = 0;
  while (index < length) {
    UChar32 c = 0;
    U8_NEXT(data, index, length, c);
    out.push_back(c < 0 ? U'\uFFFD' : static_cast<char32_t>(c));
  }
  return out;
}

void appendUtf8(std::string& out, char32_t scalar) {
  if (scalar > 0x10FFFF || (scalar >= 0xD800 && scalar <= 0xDFFF)) scalar = 0xFFFD;
  char buffer[4];
  std::int32_t length = 0;
  [[maybe_unused]] UBool error = false;  // cannot happen: the scalar is valid and four bytes fit
  U8_APPEND(reinterpret_cast<std::uint8_t*>(buffer), length, 4, static_cast<UChar32>(scalar), error);
  out.append(buffer, static_cast<std::size_t>(length));
}

std::size_t scalarLength(std::string_view text, std::size_t index) { return scalarAt(text, index).length; }

std::string utf8(std::u32string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char32_t c : text) appendUtf8(out, c);
  return out;
}

std::vector<std::size_t> characterBounds(std::string_view wellFormed) {
  std::vector<std::size_t> bounds{0};
  if (wellFormed.empty()) return bounds;
  if (isAscii(wellFormed)) {
    bounds.reserve(wellFormed.size() + 1);
    for (std::size_t at = 0; at < wellFormed.size();) {
      at = asciiCharacterEnd(wellFormed, at);
      bounds.push_back(at);
    }
    return bounds;
  }
  icu::BreakIterator* iterator = characterIterator();
  UErrorCode status = U_ZERO_ERROR;
  UText* text = utext_openUTF8(nullptr, wellFormed.data(), static_cast<std::int64_t>(wellFormed.size()), &status);
  if (iterator == nullptr || U_FAILURE(status)) {
    // Without the rules every scalar stands alone.
    utext_close(text);
    const auto* data = reinterpret_cast<const std::uint8_t*>(wellFormed.data());
    const auto length = static_cast<std::int32_t>(wellFormed.size());
    std::int32_t index = 0;
    while (index < length) {
      U8_FWD_1(data, index, length);
      bounds.push_back(static_cast<std::size_t>(index));
    }
    return bounds;
  }
  iterator->setText(text, status);
  iterator->first();
  for (std::int32_t next = iterator->next(); next != icu::BreakIterator::DONE; next = iterator->next()) {
    bounds.push_back(static_cast<std::size_t>(next));
  }
  // Detach the iterator from the text before the text goes away.
  static const icu::UnicodeString kEmpty;
  iterator->setText(kEmpty);
  utext_close(text);
  return bounds;
}

std::vector<std::string> characters(std::string_view text) {
  const std::string wellFormed = repaired(text);
  const auto bounds = characterBounds(wellFormed);
  std::vector<std::string> out;
  out.reserve(bounds.size() - 1);
  for (std::size_t i = 0; i + 1 < bounds.size(); ++i) out.push_back(wellFormed.substr(bounds[i], bounds[i + 1] - bounds[i]));
  return out;
}

std::size_t characterCount(std::string_view text) {
  if (isAscii(text)) return text.size() - asciiLineEndPairs(text);
  return characterBounds(repaired(text)).size() - 1;
}

std::string characterPrefix(std::string_view text, std::size_t count) {
  if (isAscii(text)) {
    std::size_t end = 0;
    for (std::size_t taken = 0; taken < count && end < text.size(); ++taken) end = asciiCharacterEnd(text, end);
    return std::string(text.substr(0, end));
  }
  std::string wellFormed = repaired(text);
  const auto bounds = characterBounds(wellFormed);
  if (count + 1 >= bounds.size()) return wellFormed;
  wellFormed.resize(bounds[count]);
  return wellFormed;
}

BoundedPrefix characterPrefix(std::string_view text, std::size_t maxCharacters, std::size_t maxBytes) {
  // Whether a boundary falls at an offset depends on the text before it and the one scalar
  // after it, so a window of one whole scalar past `maxBytes` settles every boundary within it.
  // Repairing never makes text shorter, so the repaired window still reaches that far.
  constexpr std::size_t kLookAhead = 8;
  const bool windowIsWhole = text.size() <= maxBytes || text.size() - maxBytes <= kLookAhead;
  // A scalar the window's end cuts reads as U+FFFD, past every boundary that counts.
  const std::size_t windowEnd = windowIsWhole ? text.size() : maxBytes + kLookAhead;
  const std::string window = repaired(text.substr(0, windowEnd));
  const std::vector<std::size_t> bounds = characterBounds(window);
  std::size_t kept = 0;
  for (std::size_t i = 1; i < bounds.size() && i <= maxCharacters && bounds[i] <= maxBytes; ++i) kept = i;
  BoundedPrefix out;
  out.isWhole = windowIsWhole && kept + 1 == bounds.size();
  out.text = window.substr(0, bounds[kept]);
  return out;
}

std::string nfc(std::string_view text) { return normalized(text, &icu::Normalizer2::getNFCInstance); }

std::string nfd(std::string_view text) { return normalized(text, &icu::Normalizer2::getNFDInstance); }

bool canonicallyEqual(std::string_view a, std::string_view b) {
  if (a == b) return true;
  if (isAscii(a) && isAscii(b)) return false;
  return nfc(a) == nfc(b);
}

std::string removingDiacritics(std::string_view text) {
  std::u32string decomposed = scalars(nfd(text));
  std::erase_if(decomposed, isCombiningDiacritic);
  return nfc(utf8(decomposed));
}

std::size_t utf16Length(std::string_view text) {
  std::size_t units = 0;
  for (const char32_t c : scalars(text)) units += c > 0xFFFF ? 2 : 1;
  return units;
}

std::vector<std::string> splitDroppingEmpty(std::string_view text, ScalarTest separator) {
  std::vector<std::string> pieces;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size();) {
    const auto [scalar, length] = scalarAt(text, i);
    if (separator(scalar)) {
      if (i > start) pieces.emplace_back(text.substr(start, i - start));
      start = i + length;
    }
    i += length;
  }
  if (text.size() > start) pieces.emplace_back(text.substr(start));
  return pieces;
}

std::string join(const std::vector<std::string>& pieces, std::string_view separator) {
  std::string out;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    if (i > 0) out += separator;
    out += pieces[i];
  }
  return out;
}

bool isAlphabetic(char32_t c) { return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC); }

bool isNumeric(char32_t c) {
  return u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

bool isWhiteSpace(char32_t c) { return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_WHITE_SPACE); }

bool isHorizontalWhiteSpace(char32_t c) {
  return c == U'\t' || u_charType(static_cast<UChar32>(c)) == U_SPACE_SEPARATOR;
}

bool isControlOrFormat(char32_t c) {
  const auto type = u_charType(static_cast<UChar32>(c));
  return type == U_CONTROL_CHAR || type == U_FORMAT_CHAR;
}

bool isUppercase(char32_t c) { return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_UPPERCASE); }

bool isLowercase(char32_t c) { return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_LOWERCASE); }

bool isAlphanumeric(char32_t c) {
  const auto mask = U_GET_GC_MASK(static_cast<UChar32>(c));
  return (mask & (U_GC_L_MASK | U_GC_M_MASK | U_GC_N_MASK)) != 0;
}

}  // namespace UnicodeText
