#include "search/SearchSnapshot.h"

SearchSnapshot::SearchSnapshot(std::vector<SearchCandidate> candidates) {
  for (const SearchCandidate& candidate : candidates) static_cast<void>(candidate.key());
  candidates_ = std::make_shared<const std::vector<SearchCandidate>>(std::move(candidates));
}

std::span<const SearchCandidate> SearchSnapshot::candidates() const {
  if (!candidates_) return {};
  return *candidates_;
}
