#include "usage/UsageEntryMerge.h"

#include "usage/CountMath.h"
#include "usage/UsageEntryList.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>

namespace usage::UsageEntryMerge {
namespace {

struct Key {
  std::uint64_t timestamp = 0;  // the date's bits: equal only when the instants are
  const void* model = nullptr;  // models are interned, so one address per name

  friend bool operator==(const Key&, const Key&) = default;
};

struct KeyHash {
  std::size_t operator()(const Key& key) const {
    const auto model = reinterpret_cast<std::uintptr_t>(key.model);
    return std::hash<std::uint64_t>()(key.timestamp * 0x9E3779B97F4A7C15ull ^ model);
  }
};

Key keyOf(const UsageEntry& entry) {
  const std::optional<std::string>& model = entry.model;
  return {std::bit_cast<std::uint64_t>(entry.timestamp), &model};
}

}  // namespace

std::vector<UsageEntry> merged(std::span<const UsageEntryList> lists) {
  std::vector<UsageEntry> out;
  std::unordered_map<Key, std::size_t, KeyHash> slots;
  for (const UsageEntryList& list : lists) {
    for (const UsageEntry& entry : list) {
      const auto [slot, added] = slots.try_emplace(keyOf(entry), out.size());
      if (added) {
        out.push_back(entry);
        continue;
      }
      UsageEntry& sum = out[slot->second];
      sum.units = CountMath::add(sum.units, entry.units);
      sum.tokens += entry.tokens;
      sum.lines = CountMath::add(sum.lines, entry.lines);
    }
  }
  std::stable_sort(out.begin(), out.end(),
                   [](const UsageEntry& a, const UsageEntry& b) { return a.timestamp < b.timestamp; });
  out.shrink_to_fit();
  return out;
}

}  // namespace usage::UsageEntryMerge
