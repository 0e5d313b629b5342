/*
 * Decodes UTF-8 one scalar at a time and builds trimming, splitting, comparing and character
 * counting on top of it. decodeAt is the common base: it consumes at least one byte even for
 * malformed input, so the loops that advance by its length come to an end. ICU supplies the
 * character classes, case mapping, normalization and grapheme breaks, and lowercased, canonical
 * and equal skip it where ASCII text already settles the answer.
 */
#include "mail/MailText.h"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <memory>

namespace mail::MailText {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Decodes the scalar at `index`; `length` receives its byte count (1 for a malformed byte).
char32_t decodeAt(std::string_view text, std::size_t index, std::size_t& length) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(index);
  // Stays 1 on every failure path, so the caller resumes at the very next byte. A cut-off E2 82
  // therefore gives two replacement characters. The index must lie inside the text.
  length = 1;
  if (lead < 0x80) return lead;
  std::size_t need = 0;
  char32_t value = 0;
  char32_t minimum = 0;
  // C0 and C1 could only start overlong forms, so they are rejected along with stray continuation
  // bytes.
  if (lead >= 0xC2 && lead <= 0xDF) {
    need = 1, value = lead & 0x1F, minimum = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    need = 2, value = lead & 0x0F, minimum = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    need = 3, value = lead & 0x07, minimum = 0x10000;
  } else {
    return kReplacement;
  }
  // The last byte needed sits at index + need and must exist before the loop reads it.
  if (index + need >= text.size()) return kReplacement;
  for (std::size_t i = 1; i <= need; ++i) {
    const unsigned char next = byte(index + i);
    if ((next & 0xC0) != 0x80) return kReplacement;
    value = (value << 6) | (next & 0x3F);
  }
  // The minimum rejects overlong forms: E0 80 80 yields 0, below 0x800. Surrogates and values past
  // the Unicode range are no scalars either. A valid E2 82 AC yields 0x20AC.
  if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return kReplacement;
  length = need + 1;
  return value;
}

// Picks the shortest form for the value. U+00E9 takes two bytes: 0xC0 | 3 and 0x80 | 0x29, which
// is C3 A9.
void appendUTF8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

icu::UnicodeString toICU(std::string_view text) {
  return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size())));
}

std::string fromICU(const icu::UnicodeString& text) {
  std::string out;
  text.toUTF8String(out);
  return out;
}

}  // namespace

// Tab needs its own test because Unicode classes it as a control character. The no-break space
// U+00A0 is a space separator and counts here.
bool isWhitespace(char32_t c) { return c == U'\t' || u_charType(static_cast<UChar32>(c)) == U_SPACE_SEPARATOR; }

bool isWhitespaceOrNewline(char32_t c) {
  return isWhitespace(c) || (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

// Format characters include the zero width joiner U+200D, so dropping them from a text can split
// joined emoji.
bool isControl(char32_t c) {
  const auto type = u_charType(static_cast<UChar32>(c));
  return type == U_CONTROL_CHAR || type == U_FORMAT_CHAR;
}

bool isUnicodeWhiteSpace(char32_t c) { return u_isUWhiteSpace(static_cast<UChar32>(c)); }

std::size_t scalarLength(std::string_view text, std::size_t index) {
  std::size_t length = 1;
  decodeAt(text, index, length);
  return length;
}

std::u32string scalars(std::string_view text) {
  std::u32string out;
  // The byte count is an upper bound, as a scalar takes at least one byte.
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    std::size_t length = 1;
    out += decodeAt(text, i, length);
    i += length;
  }
  return out;
}

std::string utf8(std::u32string_view scalars) {
  std::string out;
  out.reserve(scalars.size());
  for (char32_t c : scalars) appendUTF8(out, c);
  return out;
}

bool isASCII(std::string_view text) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

// In " a b " the first loop stops at 1 and the last kept end is 4, which leaves "a b". If
// everything is dropped, both ends meet and the result is empty.
std::string trim(std::string_view text, Predicate drop) {
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end) {
    std::size_t length = 1;
    if (!drop(decodeAt(text, begin, length))) break;
    begin += length;
  }
  // Walk forward to find the last kept scalar, since UTF-8 is awkward to read backwards.
  std::size_t lastKeptEnd = begin;
  for (std::size_t i = begin; i < end;) {
    std::size_t length = 1;
    const char32_t c = decodeAt(text, i, length);
    i += length;
    if (!drop(c)) lastKeptEnd = i;
  }
  return std::string(text.substr(begin, lastKeptEnd - begin));
}

std::vector<std::string> splitDroppingEmpty(std::string_view text, Predicate separator) {
  std::vector<std::string> pieces;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size();) {
    std::size_t length = 1;
    const char32_t c = decodeAt(text, i, length);
    if (separator(c)) {
      // Pieces are copied as raw bytes, so malformed input passes through unchanged. With a comma
      // as separator, ",a,,b" gives "a" and "b".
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

std::string lowercased(std::string_view text) {
  if (isASCII(text)) {
    std::string out(text);
    for (char& c : out) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
  }
  icu::UnicodeString unicode = toICU(text);
  // The root locale keeps the result the same for every user; under Turkish rules "I" would become
  // a dotless i. The mapping can change the byte length, so offsets into the result do not fit the
  // input.
  unicode.toLower(icu::Locale::getRoot());
  return fromICU(unicode);
}

// An "e" followed by U+0301 becomes the single U+00E9. ASCII is already composed, and if ICU fails
// the text comes back as it was.
std::string canonical(std::string_view text) {
  if (isASCII(text)) return std::string(text);
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
  if (U_FAILURE(status) || nfc == nullptr) return std::string(text);
  const icu::UnicodeString normalized = nfc->normalize(toICU(text), status);
  if (U_FAILURE(status)) return std::string(text);
  return fromICU(normalized);
}

bool equal(std::string_view a, std::string_view b) {
  if (a == b) return true;
  // Both sides must be ASCII for the byte comparison to be final. The Kelvin sign U+212A, for one,
  // composes to a plain "K".
  if (isASCII(a) && isASCII(b)) return false;
  return canonical(a) == canonical(b);
}

namespace {

// Calls `visit(byteOffset)` at the start of every user-perceived character until it says stop.
template <class Visit>
void forEachCharacterStart(std::string_view text, Visit visit) {
  if (text.empty()) return;
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::BreakIterator> breaks(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
  if (U_FAILURE(status) || !breaks) {
    // Without break rules, fall back to scalars.
    for (std::size_t i = 0; i < text.size(); i += scalarLength(text, i)) {
      if (!visit(i)) return;
    }
    return;
  }
  // Map UTF-16 break offsets back to UTF-8 offsets by walking both in step.
  const std::u32string chars = scalars(text);
  // Built from the same decoder that measures the bytes, so both offsets stay in step even over
  // malformed input.
  icu::UnicodeString unicode;
  std::vector<std::size_t> utf8OffsetOfUnit;
  std::size_t byteOffset = 0;
  for (std::size_t i = 0; i < chars.size(); ++i) {
    const std::size_t length = scalarLength(text, byteOffset);
    unicode.append(static_cast<UChar32>(chars[i]));
    utf8OffsetOfUnit.push_back(byteOffset);
    // Such a scalar takes two UTF-16 units, so its offset is stored twice. For "a😀b" the table is
    // 0, 1, 1, 5, and breaks at units 0, 1 and 3 give bytes 0, 1 and 5.
    if (chars[i] >= 0x10000) utf8OffsetOfUnit.push_back(byteOffset);
    byteOffset += length;
  }
  breaks->setText(unicode);
  for (std::int32_t unit = breaks->first(); unit != icu::BreakIterator::DONE; unit = breaks->next()) {
    // The last break lies at the end of the text, where no character starts.
    if (static_cast<std::size_t>(unit) >= utf8OffsetOfUnit.size()) return;
    if (!visit(utf8OffsetOfUnit[static_cast<std::size_t>(unit)])) return;
  }
}

}  // namespace

std::size_t characterCount(std::string_view text) {
  std::size_t count = 0;
  forEachCharacterStart(text, [&](std::size_t) {
    ++count;
    return true;
  });
  return count;
}

std::string characterPrefix(std::string_view text, std::size_t count) {
  std::size_t seen = 0;
  std::size_t cut = text.size();
  forEachCharacterStart(text, [&](std::size_t offset) {
    // The start of the character after the wanted ones is the cut. A count of 0 stops at offset 0,
    // and a text with fewer characters keeps its full length.
    if (seen == count) {
      cut = offset;
      return false;
    }
    ++seen;
    return true;
  });
  return std::string(text.substr(0, cut));
}

}  // namespace mail::MailText
