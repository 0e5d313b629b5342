#include "notes/NotesText.h"

#include "app/UnicodeText.h"

#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cstdint>
#include <memory>

namespace NotesText {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool isContinuationByte(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// Decodes the code point starting at pos; a malformed sequence reads as one replacement
// character one byte long, so outside text never stalls or overruns a scan.
char32_t decodeAt(std::string_view s, std::size_t pos, std::size_t* length = nullptr) {
  const auto lead = static_cast<unsigned char>(s[pos]);
  std::size_t count = 0;
  char32_t value = 0;
  if (lead < 0x80) {
    if (length) *length = 1;
    return lead;
  }
  if ((lead & 0xE0) == 0xC0) {
    count = 2;
    value = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    count = 3;
    value = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    count = 4;
    value = lead & 0x07;
  }
  bool valid = count != 0 && pos + count <= s.size();
  for (std::size_t k = 1; valid && k < count; ++k) {
    const auto next = static_cast<unsigned char>(s[pos + k]);
    valid = isContinuationByte(next);
    value = (value << 6) | (next & 0x3F);
  }
  static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  const bool overlong = valid && value < kSmallest[count];
  const bool surrogate = value >= 0xD800 && value <= 0xDFFF;
  if (!valid || overlong || surrogate || value > 0x10FFFF) {
    if (length) *length = 1;
    return kReplacement;
  }
  if (length) *length = count;
  return value;
}

// The code point that ends just before pos, and where it starts.
char32_t decodeBefore(std::string_view s, std::size_t pos, std::size_t* start = nullptr) {
  std::size_t begin = pos - 1;
  while (begin > 0 && pos - begin < 4 && isContinuationByte(static_cast<unsigned char>(s[begin]))) --begin;
  std::size_t length = 0;
  const char32_t value = decodeAt(s, begin, &length);
  if (begin + length != pos) {
    if (start) *start = pos - 1;
    return kReplacement;
  }
  if (start) *start = begin;
  return value;
}

bool isHorizontalSpace(char32_t c) {
  return c == '\t' || u_charType(static_cast<UChar32>(c)) == U_SPACE_SEPARATOR;
}

bool isLineBreak(char32_t c) { return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029; }

template <typename Predicate>
std::string_view trimCodePoints(std::string_view s, Predicate trims) {
  std::size_t begin = 0;
  while (begin < s.size()) {
    std::size_t length = 0;
    if (!trims(decodeAt(s, begin, &length))) break;
    begin += length;
  }
  std::size_t end = s.size();
  while (end > begin) {
    std::size_t start = 0;
    if (!trims(decodeBefore(s, end, &start))) break;
    end = start;
  }
  return s.substr(begin, end - begin);
}

bool isAscii(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

bool isValidUtf8(std::string_view s) {
  for (std::size_t at = 0; at < s.size();) {
    std::size_t length = 0;
    if (decodeAt(s, at, &length) == kReplacement && s.compare(at, 3, "\xEF\xBF\xBD") != 0) return false;
    at += length;
  }
  return true;
}

char asciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool equalsIgnoringAsciiCase(std::string_view s, std::size_t at, std::string_view asciiPattern) {
  if (at + asciiPattern.size() > s.size()) return false;
  for (std::size_t k = 0; k < asciiPattern.size(); ++k) {
    if (asciiLower(s[at + k]) != asciiLower(asciiPattern[k])) return false;
  }
  return true;
}

icu::UnicodeString toUnicode(std::string_view s) {
  const auto length = static_cast<int32_t>(std::min<std::size_t>(s.size(), INT32_MAX));
  return icu::UnicodeString::fromUTF8(icu::StringPiece(s.data(), length));
}

std::string toUtf8(const icu::UnicodeString& u) {
  std::string out;
  u.toUTF8String(out);
  return out;
}

icu::UnicodeString normalized(const icu::UnicodeString& u, bool compose) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* normalizer =
      compose ? icu::Normalizer2::getNFCInstance(status) : icu::Normalizer2::getNFDInstance(status);
  if (U_FAILURE(status) || normalizer == nullptr) return u;
  icu::UnicodeString out = normalizer->normalize(u, status);
  return U_FAILURE(status) ? u : out;
}

}  // namespace

bool isBoundary(std::string_view s, std::size_t pos) {
  if (pos == 0 || pos >= s.size()) return true;
  if (s[pos - 1] == '\r' && s[pos] == '\n') return false;
  if (!isContinuationByte(static_cast<unsigned char>(s[pos]))) return true;
  // A continuation byte stands alone (malformed, read as one replacement character) unless the
  // sequence led by the nearest lead byte before it takes it in.
  for (std::size_t back = 1; back <= 3 && back <= pos; ++back) {
    const std::size_t lead = pos - back;
    if (isContinuationByte(static_cast<unsigned char>(s[lead]))) continue;
    std::size_t length = 0;
    decodeAt(s, lead, &length);
    return lead + length <= pos;
  }
  return true;
}

std::size_t find(std::string_view s, std::string_view pattern, std::size_t from) {
  if (from > s.size()) return npos;
  if (pattern.empty()) return from;
  for (std::size_t pos = s.find(pattern, from); pos != npos; pos = s.find(pattern, pos + 1)) {
    if (isBoundary(s, pos) && isBoundary(s, pos + pattern.size())) return pos;
  }
  return npos;
}

std::size_t rfind(std::string_view s, std::string_view pattern) {
  if (pattern.size() > s.size()) return npos;
  std::size_t pos = s.rfind(pattern);
  while (pos != npos) {
    if (isBoundary(s, pos) && isBoundary(s, pos + pattern.size())) return pos;
    if (pos == 0) break;
    pos = s.rfind(pattern, pos - 1);
  }
  return npos;
}

bool startsWith(std::string_view s, std::string_view pattern, std::size_t at) {
  if (at > s.size() || s.size() - at < pattern.size()) return false;
  return s.compare(at, pattern.size(), pattern) == 0 && isBoundary(s, at) && isBoundary(s, at + pattern.size());
}

bool endsWith(std::string_view s, std::string_view pattern) {
  if (s.size() < pattern.size()) return false;
  return startsWith(s, pattern, s.size() - pattern.size());
}

bool contains(std::string_view s, std::string_view pattern) { return find(s, pattern) != npos; }

bool containsIgnoringCase(std::string_view s, std::string_view asciiPattern) {
  if (asciiPattern.empty()) return true;
  for (std::size_t at = 0; at + asciiPattern.size() <= s.size(); ++at) {
    if (equalsIgnoringAsciiCase(s, at, asciiPattern) && isBoundary(s, at) &&
        isBoundary(s, at + asciiPattern.size())) {
      return true;
    }
  }
  return false;
}

bool endsWithIgnoringCase(std::string_view s, std::string_view asciiPattern) {
  if (s.size() < asciiPattern.size()) return false;
  const std::size_t at = s.size() - asciiPattern.size();
  return equalsIgnoringAsciiCase(s, at, asciiPattern) && isBoundary(s, at);
}

std::size_t blankAt(std::string_view s, std::size_t pos) {
  if (pos >= s.size()) return 0;
  const char c = s[pos];
  if (c != ' ' && c != '\n' && c != '\r' && c != '\t') return 0;
  return isBoundary(s, pos) && isBoundary(s, pos + 1) ? 1 : 0;
}

bool endsWithBlank(std::string_view s) { return !s.empty() && blankAt(s, s.size() - 1) == 1; }

bool isSpaceAt(std::string_view s, std::size_t pos) { return pos < s.size() && s[pos] == ' '; }

std::string_view trimHorizontal(std::string_view s) { return trimCodePoints(s, isHorizontalSpace); }

std::string_view trimWhitespaceAndNewlines(std::string_view s) {
  return trimCodePoints(s, [](char32_t c) { return isHorizontalSpace(c) || isLineBreak(c); });
}

bool isHorizontalSpaceOnly(std::string_view s) { return trimHorizontal(s).empty(); }

std::string lowercased(std::string_view s) {
  if (isAscii(s)) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(), asciiLower);
    return out;
  }
  icu::UnicodeString u = toUnicode(s);
  u.toLower(icu::Locale::getRoot());
  return toUtf8(u);
}

std::string nfc(std::string_view s) {
  // Malformed bytes would all decode to U+FFFD and make different texts look equal.
  if (isAscii(s) || !isValidUtf8(s)) return std::string(s);
  return toUtf8(normalized(toUnicode(s), true));
}

std::string comparableLine(std::string_view s) { return nfc(s); }

std::string foldedForSearch(std::string_view s) {
  const icu::UnicodeString decomposed = normalized(toUnicode(s), false);
  icu::UnicodeString bare;
  for (int32_t k = 0; k < decomposed.length();) {
    const UChar32 c = decomposed.char32At(k);
    if (u_charType(c) != U_NON_SPACING_MARK) bare.append(c);
    k += U16_LENGTH(c);
  }
  bare.foldCase(U_FOLD_CASE_DEFAULT);
  return toUtf8(normalized(bare, true));
}

std::vector<std::size_t> characterStarts(std::string_view s) {
  // The platform's one reading of characters; a broken sequence stands alone as U+FFFD would.
  return UnicodeText::characterBounds(s);
}

std::size_t characterCount(std::string_view s) { return characterStarts(s).size() - 1; }

std::string replaceAll(std::string_view s, std::string_view from, std::string_view to) {
  std::string out;
  out.reserve(s.size());
  std::size_t at = 0;
  for (std::size_t hit = s.find(from); !from.empty() && hit != std::string_view::npos; hit = s.find(from, at)) {
    out.append(s.substr(at, hit - at));
    out.append(to);
    at = hit + from.size();
  }
  out.append(s.substr(at));
  return out;
}

std::vector<std::string_view> split(std::string_view s, std::string_view sep) {
  std::vector<std::string_view> pieces;
  if (sep.empty()) {
    pieces.push_back(s);
    return pieces;
  }
  std::size_t at = 0;
  for (std::size_t hit = s.find(sep); hit != std::string_view::npos; hit = s.find(sep, at)) {
    pieces.push_back(s.substr(at, hit - at));
    at = hit + sep.size();
  }
  pieces.push_back(s.substr(at));
  return pieces;
}

std::string unifyLineBreaks(std::string_view s) { return replaceAll(replaceAll(s, "\r\n", "\n"), "\r", "\n"); }

std::string normalizedLineEnds(std::string_view s) {
  std::string out = unifyLineBreaks(s);
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

}  // namespace NotesText
