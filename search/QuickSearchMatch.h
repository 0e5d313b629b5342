#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The program's one fuzzy matcher. Texts are compared as user-perceived characters; two
// characters are equal when they are canonically equivalent, and case is folded by full
// lower-casing without a locale (there is no diacritic folding).

struct QuickSearchQuery;
struct QuickSearchKey;

// Whether folding may take its short ways: ASCII text past the Unicode services, and text
// below U+0300 past character breaking and composition. Both ways give the same folded text;
// the full way is kept so the tests can show it.
enum class QuickSearchShortcut { use, skip };

// A text folded once for matching: its characters, each lower-cased and canonically composed.
// Scoring reads folded texts only, so it allocates nothing per candidate.
//
// Most texts have only single-scalar characters ("plain"); they are kept as UTF-8 and searched
// bytewise, which is exact because UTF-8 never matches across a scalar's boundary. Texts with
// multi-scalar characters (emoji sequences, marks that do not compose) are kept per character.
class QuickSearchText {
 public:
  // Where a character begins: its byte in the composed UTF-8 for plain texts, its index for
  // texts kept per character.
  using Offset = std::uint32_t;

  std::size_t count() const { return count_; }
  bool empty() const { return count_ == 0; }

  // This text, from the character at `at`, begins with `prefix`.
  bool hasPrefixAt(Offset at, const QuickSearchText& prefix) const {
    if (clusters_ || prefix.clusters_) return hasPrefixAtPerCharacter(at, prefix);
    if (prefix.utf8_.empty()) return true;
    // The first byte rules out nearly every position before a compare is made.
    if (at >= utf8_.size() || utf8_[at] != prefix.utf8_.front()) return false;
    return std::string_view(utf8_).substr(at).starts_with(prefix.utf8_);
  }
  bool startsWith(const QuickSearchText& prefix) const { return hasPrefixAt(0, prefix); }
  bool contains(const QuickSearchText& needle) const { return firstOccurrence(needle).has_value(); }
  bool hasSubsequence(const QuickSearchText& query) const;
  // The offsets of these characters, given by index in ascending order.
  std::vector<Offset> offsetsOf(const std::vector<std::uint32_t>& characters) const;
  // Code-point order of the composed texts.
  static int compare(const QuickSearchText& a, const QuickSearchText& b);
  // A quick test that may answer false only when some character of `query` is missing here.
  bool mayContainAllOf(const QuickSearchText& query) const { return (query.mask_ & ~mask_) == 0; }
  // Asks the processor to start loading the text that scoring reads.
  void prefetch() const { __builtin_prefetch(clusters_ ? static_cast<const void*>(keys_.data()) : utf8_.data()); }

 private:
  // A needle (a query, or a character checked on its own) keeps its per-character keys even
  // when plain, so that it compares with texts of both kinds; a plain haystack needs none.
  enum class Use { haystack, needle };
  static QuickSearchText fromLowered(std::string_view lowered, Use use, QuickSearchShortcut shortcut);

  bool hasPrefixAtPerCharacter(Offset at, const QuickSearchText& prefix) const;
  // Where `needle` first occurs.
  std::optional<Offset> firstOccurrence(const QuickSearchText& needle) const;
  // The mask bucket of the character at `at`, which must lie inside the text.
  std::uint64_t bitAt(Offset at) const;
  // The character at `at` is this one scalar.
  bool isScalarAt(Offset at, char32_t scalar) const;
  // Character i of this text equals character j of the other; both hold keys.
  bool sameCharacter(std::size_t i, const QuickSearchText& other, std::size_t j) const;
  // A multi-scalar character never equals a single scalar, so a needle with one cannot be
  // found in a plain text.
  bool cannotHold(const QuickSearchText& needle) const { return needle.clusters_ && !clusters_; }

  // What scoring reads of every candidate comes first, so that it shares a cache line or two
  // with the key's own fields.
  // One bit per key bucket present.
  std::uint64_t mask_ = 0;
  std::size_t count_ = 0;
  bool clusters_ = false;
  // Plain texts: the composed text.
  std::string utf8_;
  // Texts with multi-scalar characters, and needles: per character its one scalar, or a
  // high-bit digest of its scalars.
  std::u32string keys_;
  // Texts with multi-scalar characters: every character's scalars in a row, and where each
  // character starts in them (with the end last).
  std::u32string scalars_;
  std::vector<std::uint32_t> starts_;

  friend bool operator==(const QuickSearchText&, const QuickSearchText&) = default;

  friend class QuickSearchTextBuilder;
  friend struct QuickSearchQuery;
  friend struct QuickSearchKey;
  friend std::optional<int> quickSearchScore(const QuickSearchQuery& query, const QuickSearchKey& candidate);
};

// A query prepared once per keystroke: lower-cased, then trimmed of horizontal white space.
struct QuickSearchQuery {
  QuickSearchText folded;
  // The mask bucket of its first character.
  std::uint64_t firstBit = 0;

  static QuickSearchQuery make(std::string_view query, QuickSearchShortcut shortcut = QuickSearchShortcut::use);

  friend bool operator==(const QuickSearchQuery&, const QuickSearchQuery&) = default;
};

// A candidate title prepared once: the title lower-cased, and where its word starts lie.
// The fields scoring reads are laid out first, ahead of the folded text's own first fields, so
// that scoring a candidate touches two adjacent cache lines of the key.
struct QuickSearchKey {
  // The mask buckets of the first characters of the word-start suffixes: a query whose first
  // character is in none of them begins no suffix.
  std::uint64_t wordStartBits = 0;
  // Where in `folded` the word-start suffixes begin, when lower-casing the title works
  // character by character (nearly always).
  std::vector<QuickSearchText::Offset> wordStarts;
  // Otherwise each word-start suffix folded on its own.
  std::vector<QuickSearchText> separateSuffixes;
  // Characters of the title before lower-casing.
  std::size_t titleCount = 0;
  QuickSearchText folded;

  static QuickSearchKey make(std::string_view title, QuickSearchShortcut shortcut = QuickSearchShortcut::use);

  friend bool operator==(const QuickSearchKey&, const QuickSearchKey&) = default;

 private:
  // ASCII without CR LF, folded with no Unicode service.
  static QuickSearchKey makePlainAscii(std::string_view title);
  // Well-formed text whose scalars all lie below U+0300, where each scalar is a character that
  // lower-cases on its own; none for other text. Lower-casing and the classes still come from
  // the Unicode services, but no character breaking or composing is needed.
  static std::optional<QuickSearchKey> makeSingleScalars(const std::string& title);
  void setWordStarts(const std::vector<std::uint32_t>& characters);
};

// Asks the processor to start loading the key's fields that scoring reads (its first 120
// bytes, which may straddle three cache lines); the key is to be scored a little later.
inline void quickSearchPrefetchFields(const QuickSearchKey& key) {
  const char* const start = reinterpret_cast<const char*>(&key);
  __builtin_prefetch(start);
  __builtin_prefetch(start + 64);
  __builtin_prefetch(start + 119);
}

// Asks the processor to start loading the texts that scoring the key will read; a loop over many
// candidates calls it a few candidates ahead, so scoring waits on memory far less.
inline void quickSearchPrefetch(const QuickSearchKey& key) {
  key.folded.prefetch();
  const auto* starts = reinterpret_cast<const char*>(key.wordStarts.data());
  __builtin_prefetch(starts);
  if (key.wordStarts.size() > 16) __builtin_prefetch(starts + 64);
}

// The score of a prepared candidate for a prepared query, or nothing when the query is not a
// subsequence of it. Allocates nothing.
std::optional<int> quickSearchScore(const QuickSearchQuery& query, const QuickSearchKey& candidate);
std::optional<int> quickSearchScore(std::string_view query, std::string_view candidate);

// The title from each word start to its end, lower-cased, in order of the starts.
std::vector<std::string> quickSearchWordStarts(std::string_view title);

// Every query character occurs in the candidate in order; both lists are already lower-cased.
bool quickSearchIsSubsequence(const std::vector<std::string>& query, const std::vector<std::string>& candidate);

// The positions of the titles that match, best first: higher score, then lower-cased title
// in code-point order, then input order.
std::vector<std::size_t> quickSearchOrder(const std::vector<std::string>& titles, std::string_view query);

// The elements whose titles match, best first.
template <class Element, class Title>
std::vector<Element> quickSearchSort(const std::vector<Element>& elements, std::string_view query, Title title) {
  std::vector<std::string> titles;
  titles.reserve(elements.size());
  for (const auto& element : elements) titles.emplace_back(title(element));
  std::vector<Element> out;
  for (const std::size_t index : quickSearchOrder(titles, query)) out.push_back(elements[index]);
  return out;
}
