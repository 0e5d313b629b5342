#pragma once

#include "usage/SharedUsageEntries.h"
#include "usage/UsageEntry.h"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <span>
#include <vector>

namespace usage {

// The usage entries a sum is made of, walked once from the start: either plain entries, as
// tests and small callers hand them, or a walk's packed entries. Borrowed, as a span is: the
// entries must outlive it.
class UsageEntryRange {
 public:
  class Iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = UsageEntry;
    using difference_type = std::ptrdiff_t;
    using pointer = const UsageEntry*;
    using reference = const UsageEntry&;

    Iterator() = default;
    Iterator(const UsageEntry* plain, std::size_t index) : plain_(plain), index_(index) {}
    Iterator(SharedUsageEntries::Iterator packed, std::size_t index) : packed_(std::move(packed)), index_(index) {}

    reference operator*() const { return plain_ != nullptr ? *plain_ : *packed_; }
    pointer operator->() const { return &**this; }
    Iterator& operator++() {
      if (plain_ != nullptr) {
        ++plain_;
      } else {
        ++packed_;
      }
      ++index_;
      return *this;
    }
    Iterator operator++(int) {
      Iterator before = *this;
      ++*this;
      return before;
    }
    friend bool operator==(const Iterator& a, const Iterator& b) { return a.index_ == b.index_; }

   private:
    const UsageEntry* plain_ = nullptr;
    SharedUsageEntries::Iterator packed_;
    std::size_t index_ = 0;
  };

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
    if (packed_ != nullptr) return Iterator(packed_->begin(), 0);
    return Iterator(plain_.data(), 0);
  }
  [[nodiscard]] Iterator end() const { return Iterator(static_cast<const UsageEntry*>(nullptr), size()); }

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
