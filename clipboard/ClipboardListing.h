#pragma once

#include "app/CursorIterator.h"
#include "clipboard/ClipboardEntry.h"
#include "clipboard/ClipboardHistoryStore.h"

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

// The entries a panel lists, read in place from the store in a given order rather than copied:
// a long history then lists without copying every text. A listing outlives no change of the
// store: once the store has changed it lists nothing until it is made again.
class ClipboardListing {
 public:
  // Reads the row at its position in place.
  class Cursor {
   public:
    Cursor() = default;
    Cursor(const ClipboardListing* listing, std::size_t row) : listing_(listing), row_(row) {}
    const ClipboardEntry& value() const { return (*listing_)[row_]; }
    void advance(std::size_t row) { row_ = row; }

   private:
    const ClipboardListing* listing_ = nullptr;
    std::size_t row_ = 0;
  };
  using Iterator = CursorIterator<ClipboardEntry, Cursor>;

  ClipboardListing() = default;
  ClipboardListing(const ClipboardHistoryStore& store, std::vector<std::size_t> order)
      : store_(&store), revision_(store.revision()), order_(std::move(order)) {}

  std::size_t size() const { return current() ? order_.size() : 0; }
  bool empty() const { return size() == 0; }
  // `row` below size().
  const ClipboardEntry& operator[](std::size_t row) const { return store_->entries()[order_[row]]; }
  const ClipboardEntry& front() const { return (*this)[0]; }
  Iterator begin() const { return Iterator(Cursor(this, 0), 0); }
  Iterator end() const { return Iterator(Cursor(), size()); }

 private:
  bool current() const { return store_ && store_->revision() == revision_; }

  const ClipboardHistoryStore* store_ = nullptr;
  std::uint64_t revision_ = 0;
  std::vector<std::size_t> order_;
};
