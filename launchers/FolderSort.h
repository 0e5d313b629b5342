#pragma once

#include "app/LocalizedNameOrder.h"
#include "launchers/FoldersSortOrder.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

// One entry of a folder listing on its way to being sorted.
template <class Payload>
struct FolderSortItem {
  std::string name;
  double modified = 0;  // seconds since the reference date
  std::int64_t size = 0;
  Payload payload;
};

// The payloads in listing order: names as the user's language orders them, case ignored; or
// newest first, or largest first, with equal dates or sizes ordered by name. Stable.
template <class Payload>
std::vector<Payload> folderSorted(std::vector<FolderSortItem<Payload>> items, FoldersSortOrder order) {
  const LocalizedNameOrder names;
  const auto byName = [&](const FolderSortItem<Payload>& a, const FolderSortItem<Payload>& b) {
    return names.less(a.name, b.name);
  };
  std::ranges::stable_sort(items, [&](const FolderSortItem<Payload>& a, const FolderSortItem<Payload>& b) {
    switch (order) {
      case FoldersSortOrder::dateModified:
        return a.modified == b.modified ? byName(a, b) : a.modified > b.modified;
      case FoldersSortOrder::size:
        return a.size == b.size ? byName(a, b) : a.size > b.size;
      case FoldersSortOrder::name:
        break;
    }
    return byName(a, b);
  });
  std::vector<Payload> out;
  out.reserve(items.size());
  for (auto& item : items) out.push_back(std::move(item.payload));
  return out;
}
