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

// A text folded once for matching: its characters, each lower-cased and canonically composed.
// Scoring reads folded texts only, so it allocates nothing per candidate.
class QuickSearchText {
 public:
  QuickSearchText() = default;
  // From text that is already lower-cased.
  static QuickSearchText fromLowered(std::string_view lowered);

  std::size_t count() const { return keys_.size(); }
  bool empty() const { return keys_.empty(); }

  // Character i of this text equals character j of the other.
  bool sameCharacter(std::size_t i, const QuickSearchText& other, std::size_t j) const;
  // This text, from character `at`, begins with `prefix`.
  bool hasPrefixAt(std::size_t at, const QuickSearchText& prefix) const;
  bool contains(const QuickSearchText& needle) const;
  bool hasSubsequence(const QuickSearchText& query) const;
  // Code-point order of the composed texts.
  static int compare(const QuickSearchText& a, const QuickSearchText& b);
  // A quick test that may answer false only when some character of `query` is missing here.
  bool mayContainAllOf(const QuickSearchText& query) const { return (query.mask_ & ~mask_) == 0; }

 private:
  // Per character: its one scalar, or a high-bit digest of its scalars.
  std::u32string keys_;
  // Only when some character has several scalars: every character's scalars in a row, and
  // where each character starts in them (with the end last).
  std::u32string scalars_;
  std::vector<std::uint32_t> starts_;
  // One bit per key bucket present.
  std::uint64_t mask_ = 0;

  friend class QuickSearchTextBuilder;
};

// A query prepared once per keystroke: lower-cased, then trimmed of horizontal white space.
struct QuickSearchQuery {
  QuickSearchText folded;

  static QuickSearchQuery make(std::string_view query);
};

// A candidate title prepared once: the title lower-cased, and where its word starts lie.
struct QuickSearchKey {
  QuickSearchText folded;
  // Characters of `folded` at which a word-start suffix begins, when lower-casing the title
  // works character by character (nearly always).
  std::vector<std::uint32_t> wordStarts;
  // Otherwise each word-start suffix folded on its own.
  std::vector<QuickSearchText> separateSuffixes;
  // Characters of the title before lower-casing.
  std::size_t titleCount = 0;

  static QuickSearchKey make(std::string_view title);
};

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
