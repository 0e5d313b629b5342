#pragma once

#include "search/QuickSearchItem.h"
#include "search/UnifiedSearchResults.h"

#include <functional>
#include <string>
#include <vector>

// One section of the quick search panel and what fills it for a query.
struct SearchSource {
  SearchSectionSpec spec;
  std::function<std::vector<QuickSearchItem>(const std::string& query)> items;
  // The items do not depend on the query: the panel asks once per opening and keeps the
  // candidates made from them, so their titles are folded once rather than at every keystroke.
  bool snapshotPerOpening = false;
};
