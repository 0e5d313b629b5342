#include "search/QuickSearchMatch.h"

#include "app/TextCase.h"
#include "app/TextTrim.h"
#include "app/UnicodeText.h"

#include <algorithm>

namespace {

constexpr char32_t kCluster = 0x80000000u;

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

std::vector<Span> characterSpans(std::string_view wellFormed) {
  std::vector<Span> spans;
  if (isAscii(wellFormed)) {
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

// Character positions of the word starts, from the title's own characters.
std::vector<std::uint32_t> wordStartPositions(std::string_view title, const std::vector<Span>& spans) {
  std::vector<std::uint32_t> starts;
  CharacterClass previous;
  for (std::size_t i = 0; i < spans.size(); ++i) {
    const CharacterClass current = classify(title.substr(spans[i].begin, spans[i].length));
    bool start = false;
    if (current.separator) {
      start = false;
    } else if (i == 0 || previous.separator) {
      start = true;
    } else if (previous.lower && current.upper) {
      start = true;  // the hump in FaceTime
    } else if (previous.numeric) {
      start = false;  // a digit run, and the letter after it, go on with the word
    } else {
      start = current.numeric;
    }
    if (start) starts.push_back(static_cast<std::uint32_t>(i));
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
      clusters_ = true;
    }
    text_.starts_.push_back(static_cast<std::uint32_t>(text_.scalars_.size()));
    text_.scalars_.append(composed);
    text_.keys_.push_back(key);
    text_.mask_ |= std::uint64_t{1} << (key & 63u);
  }

  QuickSearchText finish() {
    if (clusters_) {
      text_.starts_.push_back(static_cast<std::uint32_t>(text_.scalars_.size()));
    } else {
      text_.scalars_ = {};
      text_.starts_ = {};
    }
    return std::move(text_);
  }

 private:
  QuickSearchText text_;
  bool clusters_ = false;
};

QuickSearchText QuickSearchText::fromLowered(std::string_view loweredInput) {
  const std::string lowered = UnicodeText::repaired(loweredInput);
  QuickSearchTextBuilder builder;
  for (const Span& span : characterSpans(lowered)) {
    const std::string_view character(lowered.data() + span.begin, span.length);
    std::u32string scalars = UnicodeText::scalars(character);
    // Below U+0300 every scalar is its own composed form.
    if (scalars.size() > 1 || scalars.front() >= 0x300) scalars = UnicodeText::scalars(UnicodeText::nfc(character));
    builder.append(scalars);
  }
  return builder.finish();
}

bool QuickSearchText::sameCharacter(std::size_t i, const QuickSearchText& other, std::size_t j) const {
  const char32_t key = keys_[i];
  if (key != other.keys_[j]) return false;
  if ((key & kCluster) == 0) return true;
  const std::u32string_view mine(scalars_.data() + starts_[i], starts_[i + 1] - starts_[i]);
  const std::u32string_view theirs(other.scalars_.data() + other.starts_[j], other.starts_[j + 1] - other.starts_[j]);
  return mine == theirs;
}

bool QuickSearchText::hasPrefixAt(std::size_t at, const QuickSearchText& prefix) const {
  if (at > count() || count() - at < prefix.count()) return false;
  for (std::size_t k = 0; k < prefix.count(); ++k) {
    if (!sameCharacter(at + k, prefix, k)) return false;
  }
  return true;
}

bool QuickSearchText::contains(const QuickSearchText& needle) const {
  if (needle.count() > count()) return false;
  for (std::size_t at = 0; at + needle.count() <= count(); ++at) {
    if (hasPrefixAt(at, needle)) return true;
  }
  return false;
}

bool QuickSearchText::hasSubsequence(const QuickSearchText& query) const {
  std::size_t cursor = 0;
  if (query.empty()) return true;
  for (std::size_t i = 0; i < count(); ++i) {
    if (sameCharacter(i, query, cursor) && ++cursor == query.count()) return true;
  }
  return false;
}

int QuickSearchText::compare(const QuickSearchText& a, const QuickSearchText& b) {
  // Without clusters the keys are the scalars.
  const std::u32string_view left = a.starts_.empty() ? a.keys_ : a.scalars_;
  const std::u32string_view right = b.starts_.empty() ? b.keys_ : b.scalars_;
  const int order = left.compare(right);
  return order < 0 ? -1 : order > 0 ? 1 : 0;
}

QuickSearchQuery QuickSearchQuery::make(std::string_view query) {
  return {QuickSearchText::fromLowered(TextTrim::whitespace(TextCase::lower(UnicodeText::repaired(query))))};
}

QuickSearchKey QuickSearchKey::make(std::string_view titleInput) {
  const std::string title = UnicodeText::repaired(titleInput);
  const std::vector<Span> spans = characterSpans(title);
  QuickSearchKey key;
  key.titleCount = spans.size();
  const std::vector<std::uint32_t> starts = wordStartPositions(title, spans);
  if (isAscii(title)) {
    key.folded = QuickSearchText::fromLowered(asciiLowered(title));
    key.wordStarts = starts;
    return key;
  }
  key.folded = QuickSearchText::fromLowered(TextCase::lower(title));
  // A suffix lowered on its own equals the tail of the lowered title when lowering maps each
  // character by itself; the final-sigma rule is the one mapping that looks at neighbours.
  bool aligned = key.folded.count() == spans.size() && title.find("\u03A3") == std::string::npos;
  for (std::size_t j = 0; aligned && j < spans.size(); ++j) {
    const std::string_view character(title.data() + spans[j].begin, spans[j].length);
    const QuickSearchText alone = QuickSearchText::fromLowered(TextCase::lower(character));
    aligned = alone.count() == 1 && alone.sameCharacter(0, key.folded, j);
  }
  if (aligned) {
    key.wordStarts = starts;
    return key;
  }
  for (const std::uint32_t start : starts) {
    key.separateSuffixes.push_back(QuickSearchText::fromLowered(TextCase::lower(std::string_view(title).substr(spans[start].begin))));
  }
  return key;
}

std::optional<int> quickSearchScore(const QuickSearchQuery& query, const QuickSearchKey& candidate) {
  const QuickSearchText& q = query.folded;
  const QuickSearchText& c = candidate.folded;
  if (q.empty()) return 0;
  if (!c.mayContainAllOf(q) || !c.hasSubsequence(q)) return std::nullopt;
  int base = 1000;
  if (c.hasPrefixAt(0, q)) {
    base = c.count() == q.count() ? 5000 : 4000;
  } else if (std::any_of(candidate.wordStarts.begin(), candidate.wordStarts.end(),
                         [&](std::uint32_t start) { return c.hasPrefixAt(start, q); }) ||
             std::any_of(candidate.separateSuffixes.begin(), candidate.separateSuffixes.end(),
                         [&](const QuickSearchText& suffix) { return suffix.hasPrefixAt(0, q); })) {
    base = 3000;
  } else if (c.contains(q)) {
    base = 2000;
  }
  return base - static_cast<int>(std::min<std::size_t>(c.count(), 999));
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
