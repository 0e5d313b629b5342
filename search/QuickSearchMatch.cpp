#include "search/QuickSearchMatch.h"

#include "app/TextCase.h"
#include "app/TextTrim.h"
#include "app/UnicodeText.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr char32_t kCluster = 0x80000000u;

// ASCII other than CR LF: every byte is a character of its own and its own composed form, and
// only A–Z change when lower-cased.
bool isPlainAscii(std::string_view text) {
  bool previousCR = false;
  for (const char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80 || (previousCR && c == '\n')) return false;
    previousCR = c == '\r';
  }
  return true;
}

std::size_t utf8SequenceLength(unsigned char lead) { return lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4; }

// The first occurrence of `needle` (not empty). Most hits of its first byte are near misses,
// so the second byte is checked in place before anything longer is compared.
std::optional<std::size_t> findBytes(std::string_view haystack, std::string_view needle) {
  if (needle.size() > haystack.size()) return std::nullopt;
  const char* const begin = haystack.data();
  const char* const last = begin + (haystack.size() - needle.size());
  const char first = needle.front();
  for (const char* at = begin; at <= last; ++at) {
    at = static_cast<const char*>(std::memchr(at, first, static_cast<std::size_t>(last - at) + 1));
    if (at == nullptr) return std::nullopt;
    if (needle.size() == 1) return static_cast<std::size_t>(at - begin);
    if (at[1] == needle[1] && std::memcmp(at + 2, needle.data() + 2, needle.size() - 2) == 0) {
      return static_cast<std::size_t>(at - begin);
    }
  }
  return std::nullopt;
}

bool isAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

std::string asciiLowered(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// A character as its byte range in the title.
struct Span {
  std::size_t begin;
  std::size_t length;
};

std::vector<Span> characterSpans(std::string_view wellFormed, QuickSearchShortcut shortcut = QuickSearchShortcut::use) {
  std::vector<Span> spans;
  if (shortcut == QuickSearchShortcut::use && isAscii(wellFormed)) {
    // Only CR LF joins two ASCII scalars into one character.
    for (std::size_t i = 0; i < wellFormed.size(); ++i) {
      const bool crlf = wellFormed[i] == '\r' && i + 1 < wellFormed.size() && wellFormed[i + 1] == '\n';
      spans.push_back({i, crlf ? 2u : 1u});
      if (crlf) ++i;
    }
    return spans;
  }
  const auto bounds = UnicodeText::characterBounds(wellFormed);
  spans.reserve(bounds.size() - 1);
  for (std::size_t i = 0; i + 1 < bounds.size(); ++i) spans.push_back({bounds[i], bounds[i + 1] - bounds[i]});
  return spans;
}

// Every scalar lies below U+0300 and no CR LF is held: then every scalar is a character of
// its own and its own composed form, as no mark can follow and no pair composes.
bool belowCombiningMarks(std::u32string_view scalars) {
  for (std::size_t i = 0; i < scalars.size(); ++i) {
    if (scalars[i] >= 0x300 || (scalars[i] == U'\r' && i + 1 < scalars.size() && scalars[i + 1] == U'\n')) return false;
  }
  return true;
}

bool isSeparator(std::string_view character) {
  return character.size() == 1 && std::string_view(" -_./:()&").find(character.front()) != std::string_view::npos;
}

struct CharacterClass {
  bool separator = false;
  bool lower = false;
  bool upper = false;
  bool numeric = false;
};

CharacterClass classify(std::string_view character) {
  CharacterClass out;
  out.separator = isSeparator(character);
  const std::u32string scalars = UnicodeText::scalars(character);
  if (scalars.empty()) return out;
  out.numeric = UnicodeText::isNumeric(scalars.front());
  if (scalars.size() == 1) {
    out.lower = UnicodeText::isLowercase(scalars.front());
    out.upper = UnicodeText::isUppercase(scalars.front());
    return out;
  }
  const std::string lowered = TextCase::lower(character);
  const std::string uppered = TextCase::upper(character);
  const bool lowerSame = UnicodeText::canonicallyEqual(lowered, character);
  const bool upperSame = UnicodeText::canonicallyEqual(uppered, character);
  const bool cased = !lowerSame || !upperSame;
  out.lower = lowerSame && cased;
  out.upper = upperSame && cased;
  return out;
}

// The classes the character database gives the ASCII characters: only A–Z are upper case,
// a–z lower case and 0–9 numeric.
CharacterClass asciiClass(char c) {
  CharacterClass out;
  out.separator = isSeparator(std::string_view(&c, 1));
  out.lower = c >= 'a' && c <= 'z';
  out.upper = c >= 'A' && c <= 'Z';
  out.numeric = c >= '0' && c <= '9';
  return out;
}

bool beginsWord(const CharacterClass& previous, const CharacterClass& current, bool first) {
  if (current.separator) return false;
  if (first || previous.separator) return true;
  if (previous.lower && current.upper) return true;  // the hump in FaceTime
  if (previous.numeric) return false;                 // a digit run, and the letter after it, go on with the word
  return current.numeric;
}

// Character positions of the word starts, from the title's own characters.
std::vector<std::uint32_t> wordStartPositions(std::string_view title, const std::vector<Span>& spans) {
  std::vector<std::uint32_t> starts;
  CharacterClass previous;
  for (std::size_t i = 0; i < spans.size(); ++i) {
    const CharacterClass current = classify(title.substr(spans[i].begin, spans[i].length));
    if (beginsWord(previous, current, i == 0)) starts.push_back(static_cast<std::uint32_t>(i));
    previous = current;
  }
  return starts;
}

}  // namespace

class QuickSearchTextBuilder {
 public:
  void append(std::u32string_view composed) {
    char32_t key = 0;
    if (composed.size() == 1) {
      key = composed.front();
    } else {
      // FNV-1a; equal digests are confirmed on the scalars themselves.
      std::uint32_t digest = 2166136261u;
      for (const char32_t c : composed) digest = (digest ^ static_cast<std::uint32_t>(c)) * 16777619u;
      key = kCluster | (digest & ~kCluster);
      text_.clusters_ = true;
    }
    text_.starts_.push_back(static_cast<std::uint32_t>(text_.scalars_.size()));
    text_.scalars_.append(composed);
    text_.keys_.push_back(key);
    text_.mask_ |= maskBit(key);
  }

  QuickSearchText finish(QuickSearchText::Use use) {
    text_.count_ = text_.keys_.size();
    if (text_.clusters_) {
      text_.starts_.push_back(static_cast<std::uint32_t>(text_.scalars_.size()));
      return std::move(text_);
    }
    text_.utf8_ = UnicodeText::utf8(text_.keys_);
    text_.scalars_ = {};
    text_.starts_ = {};
    if (use == QuickSearchText::Use::haystack) text_.keys_ = {};
    return std::move(text_);
  }

  // Lower-cased text of single-scalar characters that are their own composed forms.
  static QuickSearchText plainScalars(std::string utf8, std::u32string_view scalars) {
    QuickSearchText out;
    out.count_ = scalars.size();
    out.utf8_ = std::move(utf8);
    for (const char32_t c : scalars) out.mask_ |= maskBit(c);
    return out;
  }

  // Lower-cased ASCII without CR LF: every byte is a character and its own composed form.
  static QuickSearchText plainAscii(std::string_view text, QuickSearchText::Use use) {
    QuickSearchText out;
    out.count_ = text.size();
    out.utf8_ = std::string(text);
    for (const char c : text) out.mask_ |= maskBit(static_cast<unsigned char>(c));
    if (use == QuickSearchText::Use::needle) out.keys_.assign(text.begin(), text.end());
    return out;
  }

 private:
  static std::uint64_t maskBit(char32_t key) { return std::uint64_t{1} << (key & 63u); }

  QuickSearchText text_;
};

QuickSearchText QuickSearchText::fromLowered(std::string_view loweredInput, Use use, QuickSearchShortcut shortcut) {
  const std::string lowered = UnicodeText::repaired(loweredInput);
  if (shortcut == QuickSearchShortcut::use && isPlainAscii(lowered)) return QuickSearchTextBuilder::plainAscii(lowered, use);
  QuickSearchTextBuilder builder;
  for (const Span& span : characterSpans(lowered, shortcut)) {
    const std::string_view character(lowered.data() + span.begin, span.length);
    std::u32string scalars = UnicodeText::scalars(character);
    // Below U+0300 every scalar is its own composed form.
    if (scalars.size() > 1 || scalars.front() >= 0x300) scalars = UnicodeText::scalars(UnicodeText::nfc(character));
    builder.append(scalars);
  }
  return builder.finish(use);
}

bool QuickSearchText::sameCharacter(std::size_t i, const QuickSearchText& other, std::size_t j) const {
  const char32_t key = keys_[i];
  if (key != other.keys_[j]) return false;
  if ((key & kCluster) == 0) return true;
  const std::u32string_view mine(scalars_.data() + starts_[i], starts_[i + 1] - starts_[i]);
  const std::u32string_view theirs(other.scalars_.data() + other.starts_[j], other.starts_[j + 1] - other.starts_[j]);
  return mine == theirs;
}

bool QuickSearchText::hasPrefixAtPerCharacter(Offset at, const QuickSearchText& prefix) const {
  if (prefix.empty()) return true;
  if (cannotHold(prefix) || at > count() || count() - at < prefix.count()) return false;
  for (std::size_t k = 0; k < prefix.count(); ++k) {
    if (!sameCharacter(at + k, prefix, k)) return false;
  }
  return true;
}

std::optional<QuickSearchText::Offset> QuickSearchText::firstOccurrence(const QuickSearchText& needle) const {
  if (needle.empty()) return 0;
  if (cannotHold(needle) || needle.count() > count()) return std::nullopt;
  if (!clusters_) {
    const auto byte = findBytes(utf8_, needle.utf8_);
    if (!byte) return std::nullopt;
    return static_cast<Offset>(*byte);
  }
  for (std::size_t at = 0; at + needle.count() <= count(); ++at) {
    if (hasPrefixAtPerCharacter(static_cast<Offset>(at), needle)) return static_cast<Offset>(at);
  }
  return std::nullopt;
}

bool QuickSearchText::isScalarAt(Offset at, char32_t scalar) const {
  if (clusters_) return at < count() && keys_[at] == scalar;
  if (scalar >= 0x80 || at >= utf8_.size()) return false;
  return static_cast<unsigned char>(utf8_[at]) == scalar;
}

std::uint64_t QuickSearchText::bitAt(Offset at) const {
  char32_t key = 0;
  if (clusters_) {
    key = keys_[at];
  } else {
    const std::string_view rest = std::string_view(utf8_).substr(at);
    key = UnicodeText::scalars(rest.substr(0, utf8SequenceLength(static_cast<unsigned char>(rest.front())))).front();
  }
  return std::uint64_t{1} << (key & 63u);
}

bool QuickSearchText::hasSubsequence(const QuickSearchText& query) const {
  if (query.empty()) return true;
  if (cannotHold(query)) return false;
  if (!clusters_) {
    // One search per query character, each from just after the last one found.
    const std::string_view haystack(utf8_);
    const std::string_view needles(query.utf8_);
    std::size_t from = 0;
    std::size_t at = 0;
    while (at < needles.size()) {
      const std::size_t length = utf8SequenceLength(static_cast<unsigned char>(needles[at]));
      const std::size_t found = length == 1 ? haystack.find(needles[at], from) : haystack.find(needles.substr(at, length), from);
      if (found == std::string_view::npos) return false;
      from = found + length;
      at += length;
    }
    return true;
  }
  std::size_t cursor = 0;
  for (std::size_t i = 0; i < count(); ++i) {
    if (sameCharacter(i, query, cursor) && ++cursor == query.count()) return true;
  }
  return false;
}

std::vector<QuickSearchText::Offset> QuickSearchText::offsetsOf(const std::vector<std::uint32_t>& characters) const {
  if (clusters_) return characters;
  std::vector<Offset> out;
  out.reserve(characters.size());
  std::uint32_t character = 0;
  Offset byte = 0;
  for (const std::uint32_t wanted : characters) {
    for (; character < wanted && byte < utf8_.size(); ++character) {
      byte += static_cast<Offset>(utf8SequenceLength(static_cast<unsigned char>(utf8_[byte])));
    }
    out.push_back(byte);
  }
  return out;
}

int QuickSearchText::compare(const QuickSearchText& a, const QuickSearchText& b) {
  // UTF-8 byte order is scalar order.
  if (!a.clusters_ && !b.clusters_) {
    const int order = a.utf8_.compare(b.utf8_);
    return order < 0 ? -1 : order > 0 ? 1 : 0;
  }
  const std::u32string left = a.clusters_ ? a.scalars_ : UnicodeText::scalars(a.utf8_);
  const std::u32string right = b.clusters_ ? b.scalars_ : UnicodeText::scalars(b.utf8_);
  const int order = left.compare(right);
  return order < 0 ? -1 : order > 0 ? 1 : 0;
}

QuickSearchQuery QuickSearchQuery::make(std::string_view query, QuickSearchShortcut shortcut) {
  QuickSearchQuery out;
  std::string folded;
  if (shortcut == QuickSearchShortcut::use && isAscii(query)) {
    // In ASCII the only space separator is the space itself.
    const std::size_t first = query.find_first_not_of(" \t");
    if (first != std::string_view::npos) folded = asciiLowered(query.substr(first, query.find_last_not_of(" \t") + 1 - first));
  } else {
    folded = TextTrim::whitespace(TextCase::lower(UnicodeText::repaired(query)));
  }
  out.folded = QuickSearchText::fromLowered(folded, QuickSearchText::Use::needle, shortcut);
  if (!out.folded.empty()) out.firstBit = out.folded.bitAt({});
  return out;
}

void QuickSearchKey::setWordStarts(const std::vector<std::uint32_t>& characters) {
  wordStarts = folded.offsetsOf(characters);
  for (const auto start : wordStarts) wordStartBits |= folded.bitAt(start);
}

QuickSearchKey QuickSearchKey::makePlainAscii(std::string_view title) {
  QuickSearchKey key;
  key.titleCount = title.size();
  key.folded = QuickSearchTextBuilder::plainAscii(asciiLowered(title), QuickSearchText::Use::haystack);
  // Each byte is a character, so character positions are offsets.
  CharacterClass previous;
  for (std::size_t i = 0; i < title.size(); ++i) {
    const CharacterClass current = asciiClass(title[i]);
    if (beginsWord(previous, current, i == 0)) {
      key.wordStarts.push_back(static_cast<QuickSearchText::Offset>(i));
      key.wordStartBits |= std::uint64_t{1} << (static_cast<unsigned char>(key.folded.utf8_[i]) & 63u);
    }
    previous = current;
  }
  return key;
}

std::optional<QuickSearchKey> QuickSearchKey::makeSingleScalars(const std::string& title) {
  const std::u32string scalars = UnicodeText::scalars(title);
  if (!belowCombiningMarks(scalars)) return std::nullopt;
  std::string lowered = TextCase::lower(title);
  const std::u32string loweredScalars = UnicodeText::scalars(lowered);
  // Lower-casing kept one scalar per character, and none left the range.
  if (loweredScalars.size() != scalars.size() || !belowCombiningMarks(loweredScalars)) return std::nullopt;
  QuickSearchKey key;
  key.titleCount = scalars.size();
  CharacterClass previous;
  // Where each character begins in the lowered text.
  QuickSearchText::Offset offset = 0;
  for (std::size_t i = 0; i < scalars.size(); ++i) {
    const char32_t c = scalars[i];
    const char byte = static_cast<char>(c);
    CharacterClass current;
    current.separator = c < 0x80 && isSeparator(std::string_view(&byte, 1));
    current.numeric = UnicodeText::isNumeric(c);
    current.lower = UnicodeText::isLowercase(c);
    current.upper = UnicodeText::isUppercase(c);
    if (beginsWord(previous, current, i == 0)) {
      key.wordStarts.push_back(offset);
      key.wordStartBits |= std::uint64_t{1} << (loweredScalars[i] & 63u);
    }
    offset += loweredScalars[i] < 0x80 ? 1 : 2;
    previous = current;
  }
  key.folded = QuickSearchTextBuilder::plainScalars(std::move(lowered), loweredScalars);
  return key;
}

QuickSearchKey QuickSearchKey::make(std::string_view titleInput, QuickSearchShortcut shortcut) {
  if (shortcut == QuickSearchShortcut::use && isPlainAscii(titleInput)) return makePlainAscii(titleInput);
  const std::string title = UnicodeText::repaired(titleInput);
  if (shortcut == QuickSearchShortcut::use) {
    if (auto key = makeSingleScalars(title)) return std::move(*key);
  }
  const std::vector<Span> spans = characterSpans(title, shortcut);
  QuickSearchKey key;
  key.titleCount = spans.size();
  const std::vector<std::uint32_t> starts = wordStartPositions(title, spans);
  key.folded = QuickSearchText::fromLowered(TextCase::lower(title), QuickSearchText::Use::haystack, shortcut);
  // A suffix lowered on its own equals the tail of the lowered title when lowering maps each
  // character by itself; the final-sigma rule is the one mapping that looks at neighbours.
  bool aligned = key.folded.count() == spans.size() && title.find("\u03A3") == std::string::npos;
  if (aligned) {
    std::vector<std::uint32_t> every(spans.size());
    for (std::size_t j = 0; j < every.size(); ++j) every[j] = static_cast<std::uint32_t>(j);
    const auto positions = key.folded.offsetsOf(every);
    for (std::size_t j = 0; aligned && j < spans.size(); ++j) {
      const std::string_view character(title.data() + spans[j].begin, spans[j].length);
      if (character.size() == 1 && static_cast<unsigned char>(character.front()) < 0x80) {
        aligned = key.folded.isScalarAt(positions[j], static_cast<unsigned char>(asciiLowered(character).front()));
        continue;
      }
      const QuickSearchText alone = QuickSearchText::fromLowered(TextCase::lower(character), QuickSearchText::Use::needle, shortcut);
      aligned = alone.count() == 1 && key.folded.hasPrefixAt(positions[j], alone);
    }
  }
  if (aligned) {
    key.setWordStarts(starts);
    return key;
  }
  for (const std::uint32_t start : starts) {
    key.separateSuffixes.push_back(QuickSearchText::fromLowered(
        TextCase::lower(std::string_view(title).substr(spans[start].begin)), QuickSearchText::Use::haystack, shortcut));
  }
  return key;
}

std::optional<int> quickSearchScore(const QuickSearchQuery& query, const QuickSearchKey& candidate) {
  const QuickSearchText& q = query.folded;
  const QuickSearchText& c = candidate.folded;
  if (q.empty()) return 0;
  if (!c.mayContainAllOf(q)) return std::nullopt;
  const int penalty = static_cast<int>(std::min<std::size_t>(c.count(), 999));
  if (candidate.separateSuffixes.empty()) {
    // Every tier above the subsequence one needs the query as a substring, so one search
    // decides most candidates.
    const auto found = c.firstOccurrence(q);
    if (!found) return c.hasSubsequence(q) ? std::optional<int>(1000 - penalty) : std::nullopt;
    if (*found == 0) return (c.count() == q.count() ? 5000 : 4000) - penalty;
    if ((candidate.wordStartBits & query.firstBit) == 0) return 2000 - penalty;
    // No word start before the query's first occurrence can begin with it.
    const bool wordStart = std::any_of(candidate.wordStarts.begin(), candidate.wordStarts.end(),
                                       [&](QuickSearchText::Offset start) { return start >= *found && c.hasPrefixAt(start, q); });
    return (wordStart ? 3000 : 2000) - penalty;
  }
  if (!c.hasSubsequence(q)) return std::nullopt;
  int base = 1000;
  if (c.startsWith(q)) {
    base = c.count() == q.count() ? 5000 : 4000;
  } else if (std::any_of(candidate.separateSuffixes.begin(), candidate.separateSuffixes.end(),
                         [&](const QuickSearchText& suffix) { return suffix.startsWith(q); })) {
    base = 3000;
  } else if (c.contains(q)) {
    base = 2000;
  }
  return base - penalty;
}

std::optional<int> quickSearchScore(std::string_view query, std::string_view candidate) {
  return quickSearchScore(QuickSearchQuery::make(query), QuickSearchKey::make(candidate));
}

std::vector<std::string> quickSearchWordStarts(std::string_view titleInput) {
  const std::string title = UnicodeText::repaired(titleInput);
  const std::vector<Span> spans = characterSpans(title);
  std::vector<std::string> out;
  for (const std::uint32_t start : wordStartPositions(title, spans)) {
    out.push_back(TextCase::lower(std::string_view(title).substr(spans[start].begin)));
  }
  return out;
}

bool quickSearchIsSubsequence(const std::vector<std::string>& query, const std::vector<std::string>& candidate) {
  std::size_t cursor = 0;
  if (query.empty()) return true;
  for (const auto& character : candidate) {
    if (UnicodeText::canonicallyEqual(character, query[cursor]) && ++cursor == query.size()) return true;
  }
  return false;
}

std::vector<std::size_t> quickSearchOrder(const std::vector<std::string>& titles, std::string_view query) {
  struct Kept {
    std::size_t index;
    int score;
    QuickSearchKey key;
  };
  const QuickSearchQuery prepared = QuickSearchQuery::make(query);
  std::vector<Kept> kept;
  for (std::size_t i = 0; i < titles.size(); ++i) {
    QuickSearchKey key = QuickSearchKey::make(titles[i]);
    if (const auto score = quickSearchScore(prepared, key)) kept.push_back({i, *score, std::move(key)});
  }
  std::stable_sort(kept.begin(), kept.end(), [](const Kept& a, const Kept& b) {
    if (a.score != b.score) return a.score > b.score;
    return QuickSearchText::compare(a.key.folded, b.key.folded) < 0;
  });
  std::vector<std::size_t> out;
  out.reserve(kept.size());
  for (const Kept& entry : kept) out.push_back(entry.index);
  return out;
}
