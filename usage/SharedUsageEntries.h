#pragma once

#include "usage/PackedUsageEntries.h"
#include "usage/UsageEntry.h"

#include <cstddef>
#include <iterator>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace usage {

// A walk's merged usage entries, packed and shared read-only, so that one walk's entries are
// held once while the walk's memory of them, a scan's result and the tracker all keep them. A
// heavy user's walk holds an entry for each of a million lines; packed, each takes a few bytes
// instead of the 64 of a plain entry. Walked from the start, each entry unpacked in turn.
class SharedUsageEntries {
 public:
  class Iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = UsageEntry;
    using difference_type = std::ptrdiff_t;
    using pointer = const UsageEntry*;
    using reference = const UsageEntry&;

    Iterator() = default;
    Iterator(const PackedUsageEntries* pack, std::size_t index) : index_(index) {
      if (pack != nullptr) reader_.emplace(*pack);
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
      PackedUsageEntries::Item item;
      if (!reader_ || !reader_->next(item)) return;
      current_ = item.entry;
      current_.lines = static_cast<std::int64_t>(item.offset);
    }

    std::size_t index_ = 0;
    std::optional<PackedUsageEntries::Reader> reader_;
    UsageEntry current_;
  };

  // Packs entries one by one, in the order they are to be walked.
  class Writer {
   public:
    // The pack's offset field holds the count of lines instead: a walk is never trimmed by offset.
    void append(const UsageEntry& entry) { pack_.append(static_cast<std::uint64_t>(entry.lines), entry); }
    [[nodiscard]] SharedUsageEntries finish() {
      pack_.shrinkToFit();
      return SharedUsageEntries(std::make_shared<const PackedUsageEntries>(std::move(pack_)));
    }

   private:
    PackedUsageEntries pack_;
  };

  SharedUsageEntries() = default;
  explicit SharedUsageEntries(std::span<const UsageEntry> entries) {
    Writer writer;
    for (const UsageEntry& entry : entries) writer.append(entry);
    *this = writer.finish();
  }

  [[nodiscard]] std::size_t size() const { return entries_ ? entries_->size() : 0; }
  [[nodiscard]] bool empty() const { return size() == 0; }
  [[nodiscard]] std::size_t packedBytes() const { return entries_ ? entries_->packedBytes() : 0; }
  [[nodiscard]] Iterator begin() const { return Iterator(entries_.get(), 0); }
  [[nodiscard]] Iterator end() const { return Iterator(nullptr, size()); }

  [[nodiscard]] std::vector<UsageEntry> toVector() const {
    std::vector<UsageEntry> out;
    out.reserve(size());
    for (const UsageEntry& entry : *this) out.push_back(entry);
    return out;
  }

  friend bool operator==(const SharedUsageEntries& a, const SharedUsageEntries& b) {
    if (a.entries_ == b.entries_) return true;
    if (a.size() != b.size()) return false;
    auto other = b.begin();
    for (const UsageEntry& entry : a) {
      if (!(entry == *other)) return false;
      ++other;
    }
    return true;
  }

 private:
  explicit SharedUsageEntries(std::shared_ptr<const PackedUsageEntries> entries) : entries_(std::move(entries)) {}

  std::shared_ptr<const PackedUsageEntries> entries_;
};

}  // namespace usage
