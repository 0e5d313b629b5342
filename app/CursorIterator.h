#pragma once

#include <cstddef>
#include <iterator>
#include <utility>

// A forward walk over values that are read or made one at a time at a position (looked up in
// place, unpacked from the one before, or read from either of two sources). The `Cursor` holds
// the walk: `value()` is the value at the position, `advance(index)` moves it on to `index`.
// Iterators compare by position alone, so an end is a cursor-less iterator at the walk's size.
template <class Value, class Cursor>
class CursorIterator {
 public:
  using iterator_category = std::forward_iterator_tag;
  using value_type = Value;
  using difference_type = std::ptrdiff_t;
  using pointer = const Value*;
  using reference = const Value&;

  CursorIterator() = default;
  CursorIterator(Cursor cursor, std::size_t index) : cursor_(std::move(cursor)), index_(index) {}

  reference operator*() const { return cursor_.value(); }
  pointer operator->() const { return &cursor_.value(); }
  CursorIterator& operator++() {
    ++index_;
    cursor_.advance(index_);
    return *this;
  }
  CursorIterator operator++(int) {
    CursorIterator before = *this;
    ++*this;
    return before;
  }
  friend bool operator==(const CursorIterator& a, const CursorIterator& b) { return a.index_ == b.index_; }

 private:
  Cursor cursor_;
  std::size_t index_ = 0;
};
