/*
 * Rewrites clipboard text in one of a fixed set of forms and supplies the names and the order in
 * which those forms are offered. applyTo is the way in: it repairs the input to valid UTF-8, then
 * picks one helper by enum value. The helpers are stateless and work on lines, user-perceived
 * characters, scalars or bytes, whichever unit the form must not split. Those that can fail return
 * an empty optional, which applyTo turns back into the repaired text.
 */
#include "clipboard/ClipboardTransform.h"

#include "app/UnsignedNumberText.h"

#include "app/TextCase.h"
#include "app/TextTrim.h"
#include "app/UnicodeText.h"
#include "platform/Base64.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <unordered_set>
#include <utility>

// The views point at string literals, so they stay valid for the whole run. The switch has no
// default, which lets a compiler that checks enum switches point out a new case without a name; a
// value outside the enum gets an empty view.
std::string_view label(ClipboardTransform transform) {
  switch (transform) {
    case ClipboardTransform::trim: return "Trim Whitespace";
    case ClipboardTransform::stripLineBreaks: return "Strip Line Breaks";
    case ClipboardTransform::collapseSpaces: return "Collapse Spaces";
    case ClipboardTransform::removeDiacritics: return "Remove Accents";
    case ClipboardTransform::upper: return "UPPERCASE";
    case ClipboardTransform::lower: return "lowercase";
    case ClipboardTransform::title: return "Title Case";
    case ClipboardTransform::sentence: return "Sentence case";
    case ClipboardTransform::swapCase: return "tOGGLE cASE";
    case ClipboardTransform::snake: return "snake_case";
    case ClipboardTransform::kebab: return "kebab-case";
    case ClipboardTransform::camel: return "camelCase";
    case ClipboardTransform::pascal: return "PascalCase";
    case ClipboardTransform::constant: return "CONSTANT_CASE";
    case ClipboardTransform::dot: return "dot.case";
    case ClipboardTransform::urlEncode: return "URL Encode";
    case ClipboardTransform::urlDecode: return "URL Decode";
    case ClipboardTransform::slug: return "Slug";
    case ClipboardTransform::base64Encode: return "Base64 Encode";
    case ClipboardTransform::base64Decode: return "Base64 Decode";
    case ClipboardTransform::htmlEncode: return "HTML Encode";
    case ClipboardTransform::htmlDecode: return "HTML Decode";
    case ClipboardTransform::sortLines: return "Sort Lines";
    case ClipboardTransform::reverseLines: return "Reverse Lines";
    case ClipboardTransform::uniqueLines: return "Unique Lines";
    case ClipboardTransform::jsonEscape: return "JSON Escape";
    case ClipboardTransform::jsonUnescape: return "JSON Unescape";
    case ClipboardTransform::rot13: return "ROT13";
    case ClipboardTransform::reverseText: return "Reverse Text";
  }
  return {};
}

std::vector<ClipboardTransform> visibleOrdered(const std::set<std::string>& enabled) {
  std::vector<ClipboardTransform> out;
  // Walking the table rather than the set gives the table's order and lists each transform at most
  // once; a name in the set that matches no raw value is never looked at.
  for (const auto& [transform, raw] : RawValues<ClipboardTransform>::cases) {
    if (enabled.contains(std::string(raw))) out.push_back(transform);
  }
  return out;
}

namespace {

using Characters = std::vector<std::string>;

// ----- the text model -----

char32_t firstScalar(std::string_view character) {
  // A scalar takes at most four bytes in UTF-8, so the first one is whole even when the cut splits
  // a later one. An empty character gives 0.
  const std::u32string scalars = UnicodeText::scalars(character.substr(0, std::min<std::size_t>(4, character.size())));
  return scalars.empty() ? 0 : scalars.front();
}

// Compares the length that the lead byte announces with the real size. An "e" followed by a
// combining acute has three bytes but a lead byte that announces one, so it is not single. This
// relies on valid UTF-8, which applyTo ensures.
bool isSingleScalar(std::string_view character) {
  if (character.empty()) return false;
  const auto lead = static_cast<unsigned char>(character.front());
  const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
  return character.size() == length;
}

// These three judge a character by its first scalar, so a letter carrying combining marks still
// counts as a letter.
bool isLetter(std::string_view character) { return UnicodeText::isAlphabetic(firstScalar(character)); }
bool isNumber(std::string_view character) { return UnicodeText::isNumeric(firstScalar(character)); }
bool isWhitespace(std::string_view character) { return UnicodeText::isWhiteSpace(firstScalar(character)); }

bool isUppercase(std::string_view character) {
  if (isSingleScalar(character)) return UnicodeText::isUppercase(firstScalar(character));
  // Several scalars have no single case property, so the character counts as uppercase when
  // uppercasing leaves it as it is and lowercasing changes it. The second test keeps caseless
  // characters out. Canonical equality ignores a mere difference in composition.
  return UnicodeText::canonicallyEqual(TextCase::upper(character), character) &&
         !UnicodeText::canonicallyEqual(TextCase::lower(character), character);
}

bool isLowercase(std::string_view character) {
  if (isSingleScalar(character)) return UnicodeText::isLowercase(firstScalar(character));
  return UnicodeText::canonicallyEqual(TextCase::lower(character), character) &&
         !UnicodeText::canonicallyEqual(TextCase::upper(character), character);
}

// CR LF is listed as well because Unicode segmentation treats the pair as one character.
bool isLineBreak(std::string_view character) { return character == "\n" || character == "\r" || character == "\r\n"; }

// `from` must not be empty: an empty string is found at every position and the loop would not end.
std::string replacingAll(std::string text, std::string_view from, std::string_view to) {
  std::size_t at = 0;
  while ((at = text.find(from, at)) != std::string::npos) {
    text.replace(at, from.size(), to);
    // Steps past the replacement, so text just written is not searched again; otherwise replacing
    // "&" with "&amp;" would never finish.
    at += to.size();
  }
  return text;
}

// CR LF, then every remaining CR, become LF; the text is then split at LF, empty lines kept.
std::vector<std::string> normalizedLines(std::string_view text) {
  // The pair must go before the lone CR, or each CR LF would turn into two line feeds and add an
  // empty line.
  const std::string unified = replacingAll(replacingAll(std::string(text), "\r\n", "\n"), "\r", "\n");
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = unified.find('\n', start);
    if (end == std::string::npos) {
      // The rest after the last LF is pushed even when empty. So "a\n" gives "a" and "", and
      // joining with LF restores the final line feed; empty text gives one empty line.
      lines.push_back(unified.substr(start));
      return lines;
    }
    lines.push_back(unified.substr(start, end - start));
    start = end + 1;
  }
}

// ----- whitespace and lines -----

std::string stripLineBreaks(std::string_view text) {
  // Trimming each line and dropping the empty ones leaves exactly one space at each join: "a
  // \r\n\r\n b" becomes "a b".
  std::vector<std::string> kept;
  for (const auto& line : normalizedLines(text)) {
    std::string piece = TextTrim::whitespace(line);
    if (!piece.empty()) kept.push_back(std::move(piece));
  }
  return UnicodeText::join(kept, " ");
}

std::string collapseSpaces(std::string_view text) {
  std::vector<std::string> lines;
  for (const auto& line : normalizedLines(text)) {
    std::vector<std::string> words;
    std::string word;
    for (const auto& character : UnicodeText::characters(line)) {
      // Only plain spaces and tabs separate words; a no-break space stays inside its word. Runs,
      // and blanks at either end of the line, vanish because an empty word is not pushed: "  a \t
      // b" becomes "a b".
      if (character == " " || character == "\t") {
        if (!word.empty()) words.push_back(std::exchange(word, {}));
        continue;
      }
      word += character;
    }
    if (!word.empty()) words.push_back(std::move(word));
    // Pushed even when the line had no words, so blank lines survive.
    lines.push_back(UnicodeText::join(words, " "));
  }
  return UnicodeText::join(lines, "\n");
}

// Sorts by the lowercased line first and by the line itself on a tie, both composed so that
// equivalent spellings compare equal. "b", "B", "a" come out as "a", "B", "b": the last two fold
// alike, and "B" has the lower byte. Lines equal in both keys keep their order, since the sort is
// stable.
std::string sortLines(std::string_view text) {
  struct Keyed {
    std::string folded;
    std::string composed;
    std::string line;
  };
  std::vector<Keyed> lines;
  for (auto& line : normalizedLines(text)) {
    // Braced initialisers run left to right, so the line is moved from only after both keys have
    // been made. Putting `line` earlier in Keyed would break this.
    lines.push_back({UnicodeText::nfc(TextCase::lower(line)), UnicodeText::nfc(line), std::move(line)});
  }
  // Byte order of UTF-8 is scalar order.
  std::stable_sort(lines.begin(), lines.end(), [](const Keyed& a, const Keyed& b) {
    if (a.folded != b.folded) return a.folded < b.folded;
    return a.composed < b.composed;
  });
  std::vector<std::string> out;
  for (auto& keyed : lines) out.push_back(std::move(keyed.line));
  return UnicodeText::join(out, "\n");
}

std::string reverseLines(std::string_view text) {
  // A final line feed counts as an empty last line and so moves to the front: "a\nb\n" becomes
  // "\nb\na".
  auto lines = normalizedLines(text);
  std::reverse(lines.begin(), lines.end());
  return UnicodeText::join(lines, "\n");
}

std::string uniqueLines(std::string_view text) {
  std::unordered_set<std::string> seen;
  std::vector<std::string> kept;
  for (auto& line : normalizedLines(text)) {
    // The composed form is only the lookup key; the first of several equivalent lines is kept in
    // its own spelling. Empty lines are compared too, so "a\n\nb\n" loses its second empty line
    // and with it the final line feed.
    if (seen.insert(UnicodeText::nfc(line)).second) kept.push_back(std::move(line));
  }
  return UnicodeText::join(kept, "\n");
}

// ----- letter case -----

std::string capitalised(const Characters& word) {
  if (word.empty()) return {};
  std::string rest;
  for (std::size_t i = 1; i < word.size(); ++i) rest += word[i];
  // The rest is lowered, not left alone, so "hELLO" becomes "Hello".
  return TextCase::upper(word.front()) + TextCase::lower(rest);
}

std::string titleCased(std::string_view text) {
  std::string out;
  Characters word;
  for (const auto& character : UnicodeText::characters(text)) {
    // Only whitespace ends a word, so "well-known" becomes "Well-known". The whitespace is copied
    // as it is, which keeps runs and line breaks.
    if (isWhitespace(character)) {
      out += capitalised(std::exchange(word, {}));
      out += character;
      continue;
    }
    word.push_back(character);
  }
  // The last word has no whitespace after it to flush it.
  out += capitalised(word);
  return out;
}

// Lowers the whole text, then raises the first letter of the text, of each line, and after a
// terminator followed by whitespace. The wait for a letter lasts through digits and punctuation:
// "hi. 3 dogs" becomes "Hi. 3 Dogs".
std::string sentenceCased(std::string_view text) {
  std::string out;
  bool capitaliseNext = true;
  bool afterTerminators = false;
  for (const auto& character : UnicodeText::characters(TextCase::lower(text))) {
    const bool terminator = character == "." || character == "!" || character == "?";
    if (isLineBreak(character)) {
      capitaliseNext = true;
      out += character;
    } else if (capitaliseNext && isLetter(character)) {
      capitaliseNext = false;
      out += TextCase::upper(character);
    } else {
      // The whitespace is required so that a point inside a token does not start a sentence: "v1.2
      // beta" becomes "V1.2 beta".
      if (afterTerminators && isWhitespace(character)) capitaliseNext = true;
      out += character;
    }
    // Set anew for each character, so it tells only about the one directly before.
    afterTerminators = terminator;
  }
  return out;
}

std::string swapCase(std::string_view text) {
  std::string out;
  for (const auto& character : UnicodeText::characters(text)) {
    if (isUppercase(character)) {
      out += TextCase::lower(character);
    } else if (isLowercase(character)) {
      out += TextCase::upper(character);
    } else {
      out += character;
    }
  }
  return out;
}

// ----- identifier styles -----

std::vector<Characters> words(std::string_view text) {
  std::vector<Characters> out;
  Characters current;
  for (const auto& character : UnicodeText::characters(text)) {
    if (!isLetter(character) && !isNumber(character)) {
      if (!current.empty()) out.push_back(std::exchange(current, {}));
      continue;
    }
    if (!current.empty()) {
      const std::string& previous = current.back();
      // A number also ends a word before a capital, so "v2Beta" gives "v2" and "Beta" while
      // "v2beta" stays whole.
      if ((isLowercase(previous) || isNumber(previous)) && isUppercase(character)) {
        out.push_back(std::exchange(current, {character}));
        continue;
      }
      // In a run of capitals the last one belongs to the lowercase letters that follow, so it is
      // carried into the new word. With a single capital, as in "Re", there is nothing before it
      // to cut off, hence the size test.
      if (isUppercase(previous) && isLowercase(character) && current.size() > 1) {
        std::string carried = std::move(current.back());
        current.pop_back();
        out.push_back(std::exchange(current, {std::move(carried), character}));
        continue;
      }
    }
    current.push_back(character);
  }
  if (!current.empty()) out.push_back(std::move(current));
  return out;
}

std::string concatenated(const Characters& word) {
  std::string out;
  for (const auto& character : word) out += character;
  return out;
}

enum class WordCase { lower, upper, capitalised };

// Joins the words with the separator, the first word in its own case. Camel case uses lower then
// capitalised, so "user ID" becomes "userId". Text without a letter or number has no words and
// gives no result.
std::optional<std::string> identifier(std::string_view text, std::string_view separator, WordCase firstCase,
                                      WordCase laterCase) {
  const auto list = words(text);
  if (list.empty()) return std::nullopt;
  std::vector<std::string> pieces;
  for (std::size_t i = 0; i < list.size(); ++i) {
    switch (i == 0 ? firstCase : laterCase) {
      case WordCase::lower: pieces.push_back(TextCase::lower(concatenated(list[i]))); break;
      case WordCase::upper: pieces.push_back(TextCase::upper(concatenated(list[i]))); break;
      case WordCase::capitalised: pieces.push_back(capitalised(list[i])); break;
    }
  }
  return UnicodeText::join(pieces, separator);
}

// ----- encodings and escapes -----

bool isUrlUnreserved(unsigned char byte) {
  return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') ||
         byte == '-' || byte == '.' || byte == '_' || byte == '~';
}

std::string urlEncoded(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : text) {
    // Plain char may be signed; without the cast a byte of 0x80 or more could index kHex with a
    // negative number.
    const auto byte = static_cast<unsigned char>(c);
    if (isUrlUnreserved(byte)) {
      out += c;
      continue;
    }
    out += '%';
    // High half first: "é" is the bytes C3 A9 and becomes "%C3%A9".
    out += kHex[byte >> 4];
    out += kHex[byte & 0xF];
  }
  return out;
}

// Undoes percent escapes only, so "+" stays "+". One malformed escape rejects the whole text
// rather than leaving it half decoded.
std::optional<std::string> urlDecoded(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    // Both digits must lie inside the text: "%41" just passes with size 3, "%4" fails.
    if (i + 2 >= text.size()) return std::nullopt;
    const int high = UnsignedNumberText::digitValue(text[i + 1]);
    const int low = UnsignedNumberText::digitValue(text[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    // For "%41" this is 4 * 16 + 1 = 65, the letter "A".
    out += static_cast<char>(high * 16 + low);
    // The loop's own increment covers the third character of the escape.
    i += 2;
  }
  // Checked only at the end because one character may span several escapes: "%C3%A9" is valid as a
  // whole, though neither byte is alone.
  if (!UnicodeText::isValidUtf8(out)) return std::nullopt;
  return out;
}

std::optional<std::string> slugified(std::string_view text) {
  std::string out;
  bool skipped = false;
  for (const auto& character : UnicodeText::characters(TextCase::lower(UnicodeText::removingDiacritics(text)))) {
    if (!isLetter(character) && !isNumber(character)) {
      skipped = true;
      continue;
    }
    // The hyphen is held back until another kept character arrives, so runs collapse to one and
    // none stands at either end: " Crème -- Brûlée! " becomes "creme-brulee".
    if (skipped && !out.empty()) out += '-';
    out += character;
    skipped = false;
  }
  if (out.empty()) return std::nullopt;
  return out;
}

std::optional<std::string> base64Decoded(std::string_view text) {
  const auto bytes = platform::base64Decode(text);
  if (!bytes) return std::nullopt;
  std::string decoded(bytes->begin(), bytes->end());
  // Base64 may hold arbitrary bytes; those that do not form UTF-8 text are refused.
  if (!UnicodeText::isValidUtf8(decoded)) return std::nullopt;
  return decoded;
}

std::string htmlEncoded(std::string_view text) {
  // The ampersand goes first, or the ones written by the later steps would be escaped again and
  // "<" would end as "&amp;lt;".
  std::string out = replacingAll(std::string(text), "&", "&amp;");
  out = replacingAll(std::move(out), "<", "&lt;");
  out = replacingAll(std::move(out), ">", "&gt;");
  out = replacingAll(std::move(out), "\"", "&quot;");
  return replacingAll(std::move(out), "'", "&#39;");
}

std::optional<std::string> scalarText(std::optional<std::uint32_t> value) {
  // Surrogates and values past 0x10FFFF are not Unicode scalars and have no UTF-8 form. An empty
  // value passes through here too, so callers can hand over a failed parse directly.
  if (!value || *value >= 0x110000 || (*value >= 0xD800 && *value <= 0xDFFF)) return std::nullopt;
  std::string out;
  UnicodeText::appendUtf8(out, static_cast<char32_t>(*value));
  return out;
}

constexpr std::array<std::pair<std::string_view, std::string_view>, 7> kNamedEntities{{
    {"amp", "&"},
    {"lt", "<"},
    {"gt", ">"},
    {"quot", "\""},
    {"apos", "'"},
    {"#39", "'"},
    {"nbsp", "\u00A0"},
}};

// Takes the text between "&" and ";". Names must match exactly, case included; otherwise "#x41" is
// read as hexadecimal and "#65" as decimal, both giving "A".
std::optional<std::string> decodeEntityBody(std::string_view body) {
  for (const auto& [name, value] : kNamedEntities) {
    if (body == name) return std::string(value);
  }
  // The size test also makes reading body[1] valid.
  if (body.size() < 2 || body.front() != '#') return std::nullopt;
  if (body[1] == 'x' || body[1] == 'X') return scalarText(UnsignedNumberText::parse(body.substr(2), 16));
  return scalarText(UnsignedNumberText::parse(body.substr(1), 10));
}

// Entities and escapes are read scalar by scalar, not character by character: a mark that
// follows ";" or an escaped quote belongs to the text after it, not to the syntax.
std::string htmlDecoded(std::string_view text) {
  const std::u32string scalars = UnicodeText::scalars(text);
  std::string out;
  std::size_t p = 0;
  while (p < scalars.size()) {
    if (scalars[p] != U'&') {
      UnicodeText::appendUtf8(out, scalars[p++]);
      continue;
    }
    // The body between "&" and ";" has at most ten scalars.
    const std::size_t reach = std::min(p + 12, scalars.size());
    std::optional<std::size_t> semicolon;
    for (std::size_t q = p + 1; q < reach; ++q) {
      if (scalars[q] == U';') {
        semicolon = q;
        break;
      }
    }
    if (semicolon) {
      const std::string body = UnicodeText::utf8(std::u32string_view(scalars).substr(p + 1, *semicolon - p - 1));
      if (auto value = decodeEntityBody(body)) {
        out += *value;
        // Goes on after the semicolon, so decoded text is not decoded again: "&amp;lt;" gives
        // "&lt;", not "<".
        p = *semicolon + 1;
        continue;
      }
    }
    // Only the "&" is copied before the walk resumes, since an entity may start within the failed
    // body: "&&lt;" gives "&<".
    out += '&';
    ++p;
  }
  return out;
}

// Adds no quotes around the result and writes non-ASCII text as it is.
std::string jsonEscaped(std::string_view text) {
  std::string out;
  for (const char32_t c : UnicodeText::scalars(text)) {
    switch (c) {
      case U'\\': out += "\\\\"; break;
      case U'"': out += "\\\""; break;
      case U'\n': out += "\\n"; break;
      case U'\r': out += "\\r"; break;
      case U'\t': out += "\\t"; break;
      case U'\b': out += "\\b"; break;
      case U'\f': out += "\\f"; break;
      default:
        // The remaining control characters stay below 0x20, so two fixed zeros and two digits
        // suffice: 0x1B gives the digits "1" and "b".
        if (c < 0x20) {
          static constexpr char kHex[] = "0123456789abcdef";
          out += "\\u00";
          out += kHex[c >> 4];
          out += kHex[c & 0xF];
        } else {
          UnicodeText::appendUtf8(out, c);
        }
    }
  }
  return out;
}

// One walk reads both halves of an escape together. Separate replacements could take the second
// backslash of an escaped pair for the start of a new escape.
std::string jsonUnescaped(std::string_view text) {
  const std::u32string scalars = UnicodeText::scalars(text);
  std::string out;
  std::size_t i = 0;
  while (i < scalars.size()) {
    // A backslash at the very end has nothing after it and is copied; this test also keeps the
    // read of i + 1 in range.
    if (scalars[i] != U'\\' || i + 1 >= scalars.size()) {
      UnicodeText::appendUtf8(out, scalars[i++]);
      continue;
    }
    const char32_t next = scalars[i + 1];
    if (next == U'"' || next == U'\\' || next == U'/') {
      UnicodeText::appendUtf8(out, next);
      i += 2;
      continue;
    }
    static constexpr std::array<std::pair<char32_t, char>, 5> kControls{
        {{U'n', '\n'}, {U'r', '\r'}, {U't', '\t'}, {U'b', '\b'}, {U'f', '\f'}}};
    const auto control = std::find_if(kControls.begin(), kControls.end(), [&](const auto& pair) { return pair.first == next; });
    if (control != kControls.end()) {
      out += control->second;
      i += 2;
      continue;
    }
    // The escape is six scalars long: backslash, "u" and four digits. An escape that ends the text
    // exactly still passes.
    if (next == U'u' && i + 6 <= scalars.size()) {
      const std::string digits = UnicodeText::utf8(std::u32string_view(scalars).substr(i + 2, 4));
      if (auto value = scalarText(UnsignedNumberText::parse(digits, 16))) {
        out += *value;
        i += 6;
        continue;
      }
    }
    // Not an escape this side can read: the backslash stays and the walk goes on after it.
    UnicodeText::appendUtf8(out, scalars[i++]);
  }
  return out;
}

std::string rot13(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    // Bytes of non-ASCII characters lie outside both ranges, so UTF-8 stays intact. The remainder
    // wraps the second half of the alphabet: "n" is 13, and 26 % 26 = 0 gives "a". Applying it
    // twice restores the text.
    if (c >= 'a' && c <= 'z') c = static_cast<char>('a' + (c - 'a' + 13) % 26);
    else if (c >= 'A' && c <= 'Z') c = static_cast<char>('A' + (c - 'A' + 13) % 26);
  }
  return out;
}

std::string reverseText(std::string_view text) {
  // Reversing whole characters keeps combining marks on their letters and CR LF in order;
  // reversing bytes would break UTF-8.
  Characters characters = UnicodeText::characters(text);
  std::reverse(characters.begin(), characters.end());
  return concatenated(characters);
}

}  // namespace

std::string applyTo(ClipboardTransform transform, std::string_view input) {
  // Done before any helper runs, since several read lead bytes or scalars and count on valid
  // UTF-8.
  const std::string text = UnicodeText::repaired(input);
  // The fallback is the repaired text, which differs from `input` when that held invalid bytes.
  const auto orUnchanged = [&](std::optional<std::string> result) { return result ? std::move(*result) : text; };
  switch (transform) {
    case ClipboardTransform::trim: return TextTrim::whitespaceAndNewlines(text);
    case ClipboardTransform::stripLineBreaks: return stripLineBreaks(text);
    case ClipboardTransform::collapseSpaces: return collapseSpaces(text);
    case ClipboardTransform::removeDiacritics: return UnicodeText::removingDiacritics(text);
    case ClipboardTransform::upper: return TextCase::upper(text);
    case ClipboardTransform::lower: return TextCase::lower(text);
    case ClipboardTransform::title: return titleCased(text);
    case ClipboardTransform::sentence: return sentenceCased(text);
    case ClipboardTransform::swapCase: return swapCase(text);
    case ClipboardTransform::snake: return orUnchanged(identifier(text, "_", WordCase::lower, WordCase::lower));
    case ClipboardTransform::kebab: return orUnchanged(identifier(text, "-", WordCase::lower, WordCase::lower));
    case ClipboardTransform::camel: return orUnchanged(identifier(text, "", WordCase::lower, WordCase::capitalised));
    case ClipboardTransform::pascal:
      return orUnchanged(identifier(text, "", WordCase::capitalised, WordCase::capitalised));
    case ClipboardTransform::constant: return orUnchanged(identifier(text, "_", WordCase::upper, WordCase::upper));
    case ClipboardTransform::dot: return orUnchanged(identifier(text, ".", WordCase::lower, WordCase::lower));
    case ClipboardTransform::urlEncode: return urlEncoded(text);
    case ClipboardTransform::urlDecode: return orUnchanged(urlDecoded(text));
    case ClipboardTransform::slug: return orUnchanged(slugified(text));
    case ClipboardTransform::base64Encode: return platform::base64Encode(std::string_view(text));
    case ClipboardTransform::base64Decode: return orUnchanged(base64Decoded(text));
    case ClipboardTransform::htmlEncode: return htmlEncoded(text);
    case ClipboardTransform::htmlDecode: return htmlDecoded(text);
    case ClipboardTransform::sortLines: return sortLines(text);
    case ClipboardTransform::reverseLines: return reverseLines(text);
    case ClipboardTransform::uniqueLines: return uniqueLines(text);
    case ClipboardTransform::jsonEscape: return jsonEscaped(text);
    case ClipboardTransform::jsonUnescape: return jsonUnescaped(text);
    case ClipboardTransform::rot13: return rot13(text);
    case ClipboardTransform::reverseText: return reverseText(text);
  }
  // Reached only by a value outside the enum.
  return text;
}
