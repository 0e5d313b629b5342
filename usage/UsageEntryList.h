#pragma once

#include "usage/PackedUsageEntries.h"
#include "usage/UsageEntry.h"

#include <cstddef>
#include <iterator>
#include <memory>
#include <optional>
#include <vector>

namespace usage {

// The usage entries of one log file, in line order: the committed entries followed by the
// entry of an unterminated last line, if any. The committed entries are shared read-only with
// the log cache, packed, and unpacked one by one as the list is walked, so handing out an
// unchanged file's entries copies nothing.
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
    Iterator(const UsageEntryList* list, std::size_t index) : list_(list), index_(index) {
      if (list_ != nullptr && list_->committed_) reader_.emplace(*list_->committed_);
      load();
    }
    reference operator*() const { return current_; }
    pointer operator->() const { return &current_; }
    Iterator& operator++() {
      ++index_;
      load();
      return *this;
    }
    Iterator operator++(int) {
      Iterator before = *this;
      ++*this;
      return before;
    }
    friend bool operator==(const Iterator& a, const Iterator& b) { return a.index_ == b.index_; }

   private:
    void load() {
      if (list_ == nullptr || index_ >= list_->size()) return;
      if (index_ < list_->committedCount()) {
        PackedUsageEntries::Item item;
        if (reader_ && reader_->next(item)) current_ = item.entry;
      } else {
        current_ = *list_->fragment_;
      }
    }

    const UsageEntryList* list_ = nullptr;
    std::size_t index_ = 0;
    std::optional<PackedUsageEntries::Reader> reader_;
    UsageEntry current_;
  };

  UsageEntryList() = default;
  UsageEntryList(std::shared_ptr<const PackedUsageEntries> committed, std::optional<UsageEntry> fragment)
      : committed_(std::move(committed)), fragment_(std::move(fragment)) {}

  std::size_t size() const { return committedCount() + (fragment_ ? 1 : 0); }
  bool empty() const { return size() == 0; }
  // Walking from the start is the only way in: each entry is unpacked from the one before.
  Iterator begin() const { return Iterator(this, 0); }
  Iterator end() const { return Iterator(nullptr, size()); }

  void appendTo(std::vector<UsageEntry>& out) const {
    for (const UsageEntry& entry : *this) out.push_back(entry);
  }
  std::vector<UsageEntry> toVector() const {
    std::vector<UsageEntry> out;
    out.reserve(size());
    appendTo(out);
    return out;
  }

  friend bool operator==(const UsageEntryList& a, const UsageEntryList& b) {
    if (a.size() != b.size()) return false;
    auto other = b.begin();
    for (const UsageEntry& entry : a) {
      if (!(entry == *other)) return false;
      ++other;
    }
    return true;
  }

 private:
  std::size_t committedCount() const { return committed_ ? committed_->size() : 0; }

  std::shared_ptr<const PackedUsageEntries> committed_;
  std::optional<UsageEntry> fragment_;
};

}  // namespace usage
