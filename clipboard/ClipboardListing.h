#pragma once

#include "clipboard/ClipboardEntry.h"
#include "clipboard/ClipboardHistoryStore.h"

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <utility>
#include <vector>

// The entries a panel lists, read in place from the store in a given order rather than copied:
// a long history then lists without copying every text. A listing outlives no change of the
// store: once the store has changed it lists nothing until it is made again.
class ClipboardListing {
 public:
  class Iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = ClipboardEntry;
    using difference_type = std::ptrdiff_t;
    using pointer = const ClipboardEntry*;
    using reference = const ClipboardEntry&;

    Iterator() = default;
    Iterator(const ClipboardListing* listing, std::size_t row) : listing_(listing), row_(row) {}
    reference operator*() const { return (*listing_)[row_]; }
    pointer operator->() const { return &(*listing_)[row_]; }
    Iterator& operator++() {
      ++row_;
      return *this;
    }
    Iterator operator++(int) {
      Iterator before = *this;
      ++row_;
      return before;
    }
    bool operator==(const Iterator& other) const { return row_ == other.row_; }

   private:
    const ClipboardListing* listing_ = nullptr;
    std::size_t row_ = 0;
  };

  ClipboardListing() = default;
  ClipboardListing(const ClipboardHistoryStore& store, std::vector<std::size_t> order)
      : store_(&store), revision_(store.revision()), order_(std::move(order)) {}

  std::size_t size() const { return current() ? order_.size() : 0; }
  bool empty() const { return size() == 0; }
  // `row` below size().
  const ClipboardEntry& operator[](std::size_t row) const { return store_->entries()[order_[row]]; }
  const ClipboardEntry& front() const { return (*this)[0]; }
  Iterator begin() const { return Iterator(this, 0); }
  Iterator end() const { return Iterator(this, size()); }

 private:
  bool current() const { return store_ && store_->revision() == revision_; }

  const ClipboardHistoryStore* store_ = nullptr;
  std::uint64_t revision_ = 0;
  std::vector<std::size_t> order_;
};
