#pragma once

#include "clipboard/ClipboardEntry.h"
#include "clipboard/ClipboardSortMode.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// What ordering needs of one entry.
template <class Id>
struct ClipboardSortItem {
  Id id;
  bool pinned = false;
  bool isSnippet = false;
  platform::Date copiedAt = 0;
  platform::Date firstCopiedAt = 0;
  std::int64_t numberOfCopies = 0;
};

// Display order: snippets, then pinned entries, then the rest; inside each group a stable
// sort by the mode (latest copy, latest creation, or most copies then latest copy).
template <class Id>
std::vector<Id> clipboardOrdered(const std::vector<ClipboardSortItem<Id>>& items, ClipboardSortMode mode) {
  using Item = ClipboardSortItem<Id>;
  std::vector<Item> snippets;
  std::vector<Item> pinned;
  std::vector<Item> others;
  others.reserve(items.size());
  for (const Item& item : items) {
    if (item.isSnippet) snippets.push_back(item);
    else if (item.pinned) pinned.push_back(item);
    else others.push_back(item);
  }
  const auto before = [mode](const Item& a, const Item& b) {
    switch (mode) {
      case ClipboardSortMode::recency: return a.copiedAt > b.copiedAt;
      case ClipboardSortMode::firstCopy: return a.firstCopiedAt > b.firstCopiedAt;
      case ClipboardSortMode::frequency:
        if (a.numberOfCopies != b.numberOfCopies) return a.numberOfCopies > b.numberOfCopies;
        return a.copiedAt > b.copiedAt;
    }
    return false;
  };
  std::vector<Id> ids;
  ids.reserve(items.size());
  for (auto* group : {&snippets, &pinned, &others}) {
    std::stable_sort(group->begin(), group->end(), before);
    for (const Item& item : *group) ids.push_back(item.id);
  }
  return ids;
}

namespace ClipboardSearchLogic {
// What a query is matched against: the text, "Image · W×H" for pictures, the paths joined by
// single spaces for file lists.
std::string searchText(const ClipboardEntry& entry);
// The form both sides take before matching: no case, no diacritics.
std::string folded(std::string_view text);
// Whether the entry's search text holds the already folded, trimmed, non-empty query.
bool matches(const ClipboardEntry& entry, std::string_view foldedQuery);
}  // namespace ClipboardSearchLogic
