#pragma once

#include "search/QuickSearchMatch.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

// How a section orders its candidates: by the fuzzy scorer over their titles and then by
// frecency, or exactly as the source delivered them.
enum class SectionRanking { fuzzyTitle, preRanked };

struct SearchSectionSpec {
  // Also the scope that selects the section, and the sourceID of its rows.
  std::string id;
  std::string title;
  // Sections are shown by ascending order.
  int order = 0;
  // The most item rows the section shows; a negative value counts as 0.
  int cap = 0;
  SectionRanking ranking = SectionRanking::fuzzyTitle;
  // Left out while no scope is active and the query is empty.
  bool hideOnEmptyUnscoped = false;

  friend bool operator==(const SearchSectionSpec&, const SearchSectionSpec&) = default;
};

// One thing a section offers. Its title is folded for the scorer the first time it is needed
// and kept, and copies made after that share it: a source that keeps its candidates between
// keystrokes folds each title once, and rows that are never scored are never folded.
// Candidates belong to the main thread.
class SearchCandidate {
 public:
  explicit SearchCandidate(std::string title, std::optional<std::string> subtitle = std::nullopt,
                           std::int64_t frecency = 0);

  const std::string& title() const { return title_; }
  const std::optional<std::string>& subtitle() const { return subtitle_; }
  // Larger means used more, and more recently.
  std::int64_t frecency() const { return frecency_; }
  const QuickSearchKey& key() const {
    if (!key_) foldTitle();
    return *key_;
  }

  friend bool operator==(const SearchCandidate& a, const SearchCandidate& b) {
    return a.title_ == b.title_ && a.subtitle_ == b.subtitle_ && a.frecency_ == b.frecency_;
  }

 private:
  void foldTitle() const;

  std::string title_;
  std::optional<std::string> subtitle_;
  std::int64_t frecency_ = 0;
  mutable std::shared_ptr<const QuickSearchKey> key_;
};

struct UnifiedSearchRow {
  struct Header {
    std::string sectionID;
    std::string title;
    friend bool operator==(const Header&, const Header&) = default;
  };
  struct Item {
    std::string sourceID;
    // The candidate's position in the list its section delivered.
    int index = 0;
    std::string title;
    std::optional<std::string> subtitle;
    friend bool operator==(const Item&, const Item&) = default;
  };

  std::variant<Header, Item> row;

  static UnifiedSearchRow header(std::string sectionID, std::string title) {
    return {Header{std::move(sectionID), std::move(title)}};
  }
  static UnifiedSearchRow item(std::string sourceID, int index, std::string title, std::optional<std::string> subtitle) {
    return {Item{std::move(sourceID), index, std::move(title), std::move(subtitle)}};
  }
  friend bool operator==(const UnifiedSearchRow&, const UnifiedSearchRow&) = default;
};

// A section as the panel hands it in; the candidates stay the caller's.
struct SearchSection {
  SearchSectionSpec spec;
  std::span<const SearchCandidate> candidates;
};

// A candidate with its position in its section's list.
struct RankedEntry {
  int index = 0;
  const SearchCandidate* cand = nullptr;
  friend bool operator==(const RankedEntry&, const RankedEntry&) = default;
};

// The header of the block put in front for the best exact or prefix match.
inline constexpr std::string_view kTopHitSectionID = "topHit";
inline constexpr std::string_view kTopHitTitle = "Top Hit";

// Typed scope prefixes: alias → section id. Only these short forms select a scope.
inline constexpr std::array<std::pair<std::string_view, std::string_view>, 6> quickSearchScopeAliases{{
    {"app", "apps"},
    {"mb", "dodirer"},
    {"set", "settings"},
    {"fo", "folders"},
    {"sn", "snippets"},
    {"cb", "clipboard"},
}};

// The rows of the panel's table for one query: sections by order, each cut to its cap, an
// optional Top Hit block in front, and only the scoped section when a scope is given.
std::vector<UnifiedSearchRow> unifiedSearchRows(std::string_view query, const std::vector<SearchSection>& sections,
                                                bool promoteTopHit, const std::optional<std::string>& scopeID);

// The entries whose titles match, best first: score, then frecency, then lower-cased title,
// then the source's order.
std::vector<RankedEntry> frecencyRanked(const std::vector<RankedEntry>& entries, const QuickSearchQuery& query);

struct QuickSearchScope {
  std::optional<std::string> scopeID;
  std::string query;
  friend bool operator==(const QuickSearchScope&, const QuickSearchScope&) = default;
};

// An alias and one space in front of the text select a scope: "app chrome" → ("apps", "chrome").
QuickSearchScope parseQuickSearchScope(std::string_view text);
