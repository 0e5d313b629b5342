#include "search/UnifiedSearchResults.h"

#include "app/TextCase.h"

#include <algorithm>
#include <tuple>

SearchCandidate::SearchCandidate(std::string title, std::optional<std::string> subtitle, std::int64_t frecency)
    : title_(std::move(title)), subtitle_(std::move(subtitle)), frecency_(frecency) {}

void SearchCandidate::foldTitle() const { key_ = std::make_shared<const QuickSearchKey>(QuickSearchKey::make(title_)); }

namespace {

struct RankedSection {
  const SearchSectionSpec* spec;
  std::vector<RankedEntry> ordered;
};

std::size_t shownCount(const SearchSectionSpec& spec, std::size_t entries) {
  return std::min(static_cast<std::size_t>(std::max(spec.cap, 0)), entries);
}

struct TopHit {
  // Compared left to right: tier (exact −2, prefix −1), title length, section order, index.
  std::tuple<int, std::size_t, int, int> rank;
  const SearchSectionSpec* spec;
  RankedEntry entry;
};

std::optional<TopHit> findTopHit(const std::vector<RankedSection>& sections, const QuickSearchText& q) {
  std::optional<TopHit> best;
  for (const auto& section : sections) {
    for (std::size_t i = 0; i < shownCount(*section.spec, section.ordered.size()); ++i) {
      const RankedEntry& entry = section.ordered[i];
      const QuickSearchKey& key = entry.cand->key();
      if (!key.folded.startsWith(q)) continue;
      const int tier = key.folded.count() == q.count() ? -2 : -1;
      const auto rank = std::make_tuple(tier, key.titleCount, section.spec->order, entry.index);
      if (!best || rank < best->rank) best = TopHit{rank, section.spec, entry};
    }
  }
  return best;
}

void appendItem(std::vector<UnifiedSearchRow>& rows, const std::string& sourceID, const RankedEntry& entry) {
  rows.push_back(UnifiedSearchRow::item(sourceID, entry.index, entry.cand->title(), entry.cand->subtitle()));
}

struct Scored {
  RankedEntry row;
  int score;
};

// The ranking order: score, then frecency, then lower-cased title. The source position ends
// every tie, so any sort under this order gives what a stable sort by the first three gives.
bool ranksBefore(const Scored& a, const Scored& b) {
  if (a.score != b.score) return a.score > b.score;
  if (a.row.cand->frecency() != b.row.cand->frecency()) return a.row.cand->frecency() > b.row.cand->frecency();
  const int names = QuickSearchText::compare(a.row.cand->key().folded, b.row.cand->key().folded);
  if (names != 0) return names < 0;
  return a.row.index < b.row.index;
}

// The best `limit` candidates of a fuzzy section, best first. Kept in a small sorted run, so a
// keystroke over thousands of candidates costs one score and, mostly, one comparison each.
std::vector<RankedEntry> bestOf(std::span<const SearchCandidate> candidates, const QuickSearchQuery& query,
                                std::size_t limit) {
  std::vector<Scored> best;
  best.reserve(limit + 1);
  // Keys live apart on the heap: start loading a key's object well ahead, and its text once the
  // object has had time to arrive.
  constexpr std::size_t kObjectsAhead = 16;
  constexpr std::size_t kTextsAhead = 8;
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    if (i + kObjectsAhead < candidates.size()) quickSearchPrefetchFields(candidates[i + kObjectsAhead].key());
    if (i + kTextsAhead < candidates.size()) quickSearchPrefetch(candidates[i + kTextsAhead].key());
    const auto score = quickSearchScore(query, candidates[i].key());
    if (!score) continue;
    const Scored scored{{static_cast<int>(i), &candidates[i]}, *score};
    if (best.size() == limit && (limit == 0 || !ranksBefore(scored, best.back()))) continue;
    best.insert(std::upper_bound(best.begin(), best.end(), scored, ranksBefore), scored);
    if (best.size() > limit) best.pop_back();
  }
  std::vector<RankedEntry> out;
  out.reserve(best.size());
  for (const Scored& entry : best) out.push_back(entry.row);
  return out;
}

}  // namespace

std::vector<RankedEntry> frecencyRanked(const std::vector<RankedEntry>& entries, const QuickSearchQuery& query) {
  std::vector<Scored> kept;
  kept.reserve(entries.size());
  for (const RankedEntry& entry : entries) {
    if (const auto score = quickSearchScore(query, entry.cand->key())) kept.push_back({entry, *score});
  }
  std::sort(kept.begin(), kept.end(), ranksBefore);
  std::vector<RankedEntry> out;
  out.reserve(kept.size());
  for (const Scored& scored : kept) out.push_back(scored.row);
  return out;
}

std::vector<UnifiedSearchRow> unifiedSearchRows(std::string_view query, const std::vector<SearchSection>& input,
                                                bool promoteTopHit, const std::optional<std::string>& scopeID) {
  std::vector<const SearchSection*> sorted;
  for (const auto& section : input) sorted.push_back(&section);
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const SearchSection* a, const SearchSection* b) { return a->spec.order < b->spec.order; });

  // The scorer's normal form of the query is also the one the Top Hit and hiding rules read.
  const QuickSearchQuery prepared = QuickSearchQuery::make(query);
  const QuickSearchText& q = prepared.folded;

  std::vector<RankedSection> sections;
  for (const SearchSection* section : sorted) {
    if (scopeID && section->spec.id != *scopeID) continue;
    // Only the first cap entries are shown, and one more moves up when the Top Hit leaves.
    const std::size_t needed = static_cast<std::size_t>(std::max(section->spec.cap, 0)) + 1;
    std::vector<RankedEntry> entries;
    if (section->spec.ranking == SectionRanking::fuzzyTitle) {
      entries = bestOf(section->candidates, prepared, needed);
    } else {
      const std::size_t kept = std::min(needed, section->candidates.size());
      for (std::size_t i = 0; i < kept; ++i) entries.push_back({static_cast<int>(i), &section->candidates[i]});
    }
    sections.push_back({&section->spec, std::move(entries)});
  }

  std::vector<UnifiedSearchRow> rows;
  std::optional<TopHit> topHit;
  if (!scopeID && promoteTopHit && !q.empty()) topHit = findTopHit(sections, q);
  if (topHit) {
    rows.push_back(UnifiedSearchRow::header(std::string(kTopHitSectionID), std::string(kTopHitTitle)));
    appendItem(rows, topHit->spec->id, topHit->entry);
  }

  for (auto& section : sections) {
    const SearchSectionSpec& spec = *section.spec;
    if (spec.hideOnEmptyUnscoped && !scopeID && q.empty()) continue;
    if (topHit && topHit->spec->id == spec.id) {
      std::erase_if(section.ordered, [&](const RankedEntry& entry) { return entry.index == topHit->entry.index; });
    }
    const std::size_t shown = shownCount(spec, section.ordered.size());
    if (shown == 0) continue;
    rows.push_back(UnifiedSearchRow::header(spec.id, spec.title));
    for (std::size_t i = 0; i < shown; ++i) appendItem(rows, spec.id, section.ordered[i]);
  }
  return rows;
}

QuickSearchScope parseQuickSearchScope(std::string_view text) {
  const std::size_t space = text.find(' ');
  if (space == std::string_view::npos) return {std::nullopt, std::string(text)};
  const std::string alias = TextCase::lower(text.substr(0, space));
  const auto found = std::find_if(quickSearchScopeAliases.begin(), quickSearchScopeAliases.end(),
                                  [&](const auto& pair) { return pair.first == alias; });
  if (found == quickSearchScopeAliases.end()) return {std::nullopt, std::string(text)};
  std::string_view rest = text.substr(space + 1);
  while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
  return {std::string(found->second), std::string(rest)};
}
