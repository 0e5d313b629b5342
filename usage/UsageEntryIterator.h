#pragma once

#include "usage/UsageEntry.h"

#include <cstddef>
#include <iterator>
#include <utility>

namespace usage {

// A forward walk over usage entries that are made one at a time from the one before (unpacked,
// or read from either of two sources). The `Cursor` holds the walk: `entry()` is the entry at
// the position, `advance(index)` moves it on to `index`. Iterators compare by position alone,
// so an end is a cursor-less iterator at the walk's size.
template <class Cursor>
class UsageEntryIterator {
 public:
  using iterator_category = std::forward_iterator_tag;
  using value_type = UsageEntry;
  using difference_type = std::ptrdiff_t;
  using pointer = const UsageEntry*;
  using reference = const UsageEntry&;

  UsageEntryIterator() = default;
  UsageEntryIterator(Cursor cursor, std::size_t index) : cursor_(std::move(cursor)), index_(index) {}

  reference operator*() const { return cursor_.entry(); }
  pointer operator->() const { return &cursor_.entry(); }
  UsageEntryIterator& operator++() {
    ++index_;
    cursor_.advance(index_);
    return *this;
  }
  UsageEntryIterator operator++(int) {
    UsageEntryIterator before = *this;
    ++*this;
    return before;
  }
  friend bool operator==(const UsageEntryIterator& a, const UsageEntryIterator& b) { return a.index_ == b.index_; }

 private:
  Cursor cursor_;
  std::size_t index_ = 0;
};

}  // namespace usage
