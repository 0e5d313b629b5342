#include "usage/UsageEntryMerge.h"

#include "usage/CountMath.h"
#include "usage/UsageEntryList.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

namespace usage::UsageEntryMerge {
namespace {

std::uint64_t hashOf(const UsageEntry& entry) {
  const std::optional<std::string>& model = entry.model;  // interned: one address per name
  const auto bits = std::bit_cast<std::uint64_t>(entry.timestamp);
  std::uint64_t hash = (bits ^ reinterpret_cast<std::uintptr_t>(&model)) * 0x9E3779B97F4A7C15ull;
  return hash ^ (hash >> 29);
}

bool sameSlot(const UsageEntry& a, const UsageEntry& b) {
  // The date's bits: equal only when the instants are.
  return std::bit_cast<std::uint64_t>(a.timestamp) == std::bit_cast<std::uint64_t>(b.timestamp) && a.model == b.model;
}

// Where each merged entry sits in the output: an open table of indices (plus one; 0 is free),
// a few bytes an entry where a node-based map would take dozens.
class SlotTable {
 public:
  // The index of the entry that `entry` merges into, or none after recording `next` for it.
  std::optional<std::size_t> findOrAdd(const std::vector<UsageEntry>& out, const UsageEntry& entry, std::size_t next) {
    // Past what an index holds, entries are simply kept apart; every sum stays the same.
    if (next >= std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
    if ((used_ + 1) * 2 > slots_.size()) grow(out);
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t at = hashOf(entry) & mask;; at = (at + 1) & mask) {
      if (slots_[at] == 0) {
        slots_[at] = static_cast<std::uint32_t>(next + 1);
        ++used_;
        return std::nullopt;
      }
      if (sameSlot(out[slots_[at] - 1], entry)) return slots_[at] - 1;
    }
  }

 private:
  void grow(const std::vector<UsageEntry>& out) {
    std::vector<std::uint32_t> old = std::move(slots_);
    slots_.assign(std::max<std::size_t>(1024, old.size() * 2), 0);
    const std::size_t mask = slots_.size() - 1;
    for (const std::uint32_t index : old) {
      if (index == 0) continue;
      std::size_t at = hashOf(out[index - 1]) & mask;
      while (slots_[at] != 0) at = (at + 1) & mask;
      slots_[at] = index;
    }
  }

  std::vector<std::uint32_t> slots_;
  std::size_t used_ = 0;
};

}  // namespace

std::vector<UsageEntry> merged(std::span<const UsageEntryList> lists) {
  std::size_t lines = 0;
  for (const UsageEntryList& list : lists) lines += list.size();
  std::vector<UsageEntry> out;
  // Room for every line, so the list never moves while it fills; pages never filled cost
  // nothing.
  out.reserve(lines);
  SlotTable slots;
  for (const UsageEntryList& list : lists) {
    for (const UsageEntry& entry : list) {
      const auto slot = slots.findOrAdd(out, entry, out.size());
      if (!slot) {
        out.push_back(entry);
        continue;
      }
      UsageEntry& sum = out[*slot];
      sum.units = CountMath::add(sum.units, entry.units);
      sum.tokens += entry.tokens;
      sum.lines = CountMath::add(sum.lines, entry.lines);
    }
  }
  // In place, so sorting takes no second list; one instant's models by name.
  std::sort(out.begin(), out.end(), [](const UsageEntry& a, const UsageEntry& b) {
    if (a.timestamp != b.timestamp) return a.timestamp < b.timestamp;
    return a.model < b.model;
  });
  if (out.capacity() > 2 * out.size()) out = std::vector<UsageEntry>(out.begin(), out.end());
  return out;
}

}  // namespace usage::UsageEntryMerge
