#pragma once

#include "usage/UsageEntry.h"

#include <cstddef>
#include <iterator>
#include <memory>
#include <optional>
#include <vector>

namespace usage {

// The usage entries of one log file, in line order: the committed entries followed by the
// entry of an unterminated last line, if any. The committed entries are shared read-only with
// the log cache, so handing out an unchanged file's entries copies nothing.
class UsageEntryList {
 public:
  class Iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = UsageEntry;
    using difference_type = std::ptrdiff_t;
    using pointer = const UsageEntry*;
    using reference = const UsageEntry&;

    Iterator() = default;
    Iterator(const UsageEntryList* list, std::size_t index) : list_(list), index_(index) {}
    reference operator*() const { return (*list_)[index_]; }
    pointer operator->() const { return &(*list_)[index_]; }
    Iterator& operator++() {
      ++index_;
      return *this;
    }
    Iterator operator++(int) {
      Iterator before = *this;
      ++index_;
      return before;
    }
    friend bool operator==(const Iterator& a, const Iterator& b) { return a.index_ == b.index_; }

   private:
    const UsageEntryList* list_ = nullptr;
    std::size_t index_ = 0;
  };

  UsageEntryList() = default;
  UsageEntryList(std::shared_ptr<const std::vector<UsageEntry>> committed, std::optional<UsageEntry> fragment)
      : committed_(std::move(committed)), fragment_(std::move(fragment)) {}

  std::size_t size() const { return committedCount() + (fragment_ ? 1 : 0); }
  bool empty() const { return size() == 0; }
  const UsageEntry& operator[](std::size_t index) const {
    return index < committedCount() ? (*committed_)[index] : *fragment_;
  }
  Iterator begin() const { return Iterator(this, 0); }
  Iterator end() const { return Iterator(this, size()); }

  void appendTo(std::vector<UsageEntry>& out) const {
    if (committed_) out.insert(out.end(), committed_->begin(), committed_->end());
    if (fragment_) out.push_back(*fragment_);
  }
  std::vector<UsageEntry> toVector() const {
    std::vector<UsageEntry> out;
    out.reserve(size());
    appendTo(out);
    return out;
  }

  friend bool operator==(const UsageEntryList& a, const UsageEntryList& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
      if (!(a[i] == b[i])) return false;
    }
    return true;
  }

 private:
  std::size_t committedCount() const { return committed_ ? committed_->size() : 0; }

  std::shared_ptr<const std::vector<UsageEntry>> committed_;
  std::optional<UsageEntry> fragment_;
};

}  // namespace usage
