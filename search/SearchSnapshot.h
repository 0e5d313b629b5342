#pragma once

#include "search/UnifiedSearchResults.h"

#include <memory>
#include <span>
#include <vector>

// A source's candidates as they stood when its data last changed, every title folded then:
// opening the panel and typing into it fold nothing. Copies share the candidates, and once
// made a snapshot is only read.
class SearchSnapshot {
 public:
  SearchSnapshot() = default;
  explicit SearchSnapshot(std::vector<SearchCandidate> candidates);

  std::span<const SearchCandidate> candidates() const;

 private:
  std::shared_ptr<const std::vector<SearchCandidate>> candidates_;
};
