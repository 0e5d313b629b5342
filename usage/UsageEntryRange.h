#pragma once

#include "app/CursorIterator.h"
#include "usage/SharedUsageEntries.h"
#include "usage/UsageEntry.h"

#include <algorithm>
#include <cstddef>
#include <span>
#include <utility>
#include <vector>

namespace usage {

// The usage entries a sum is made of, walked once from the start: either plain entries, as
// tests and small callers hand them, or a walk's packed entries. Borrowed, as a span is: the
// entries must outlive it.
class UsageEntryRange {
 public:
  // Steps through the plain entries in place, or through the packed walk.
  class Cursor {
   public:
    Cursor() = default;
    explicit Cursor(const UsageEntry* plain) : plain_(plain) {}
    explicit Cursor(SharedUsageEntries::Iterator packed) : packed_(std::move(packed)) {}
    const UsageEntry& value() const { return plain_ != nullptr ? *plain_ : *packed_; }
    void advance(std::size_t /*index*/) {
      if (plain_ != nullptr) {
        ++plain_;
      } else {
        ++packed_;
      }
    }

   private:
    const UsageEntry* plain_ = nullptr;
    SharedUsageEntries::Iterator packed_;
  };
  using Iterator = CursorIterator<UsageEntry, Cursor>;

  UsageEntryRange() = default;
  UsageEntryRange(std::span<const UsageEntry> plain) : plain_(plain) {}
  UsageEntryRange(const std::vector<UsageEntry>& plain) : plain_(plain) {}
  UsageEntryRange(const SharedUsageEntries& packed) : packed_(&packed) {}

  [[nodiscard]] std::size_t size() const { return packed_ != nullptr ? packed_->size() : plain_.size(); }
  [[nodiscard]] bool empty() const { return size() == 0; }
  // No entry is stamped before the one before it (by `timestamp <`); checked only where not known.
  [[nodiscard]] bool inTimeOrder() const {
    if (packed_ != nullptr && packed_->inTimeOrder()) return true;
    return std::is_sorted(begin(), end(),
                          [](const UsageEntry& a, const UsageEntry& b) { return a.timestamp < b.timestamp; });
  }
  [[nodiscard]] Iterator begin() const {
    if (packed_ != nullptr) return Iterator(Cursor(packed_->begin()), 0);
    return Iterator(Cursor(plain_.data()), 0);
  }
  [[nodiscard]] Iterator end() const { return Iterator(Cursor(), size()); }

  // The walk's packed entries, when it is one.
  [[nodiscard]] const SharedUsageEntries* packed() const { return packed_; }

  [[nodiscard]] std::vector<UsageEntry> toVector() const {
    std::vector<UsageEntry> out;
    out.reserve(size());
    for (const UsageEntry& entry : *this) out.push_back(entry);
    return out;
  }

 private:
  std::span<const UsageEntry> plain_;
  const SharedUsageEntries* packed_ = nullptr;
};

}  // namespace usage
