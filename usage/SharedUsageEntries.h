#pragma once

#include "app/CursorIterator.h"
#include "usage/PackedUsageEntries.h"
#include "usage/UsageEntry.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace usage {

// A walk's merged usage entries, packed and shared read-only, so that one walk's entries are
// held once while the walk's memory of them, a scan's result and the tracker all keep them. A
// heavy user's walk holds an entry for each of a million lines; packed, each takes a few bytes
// instead of the 64 of a plain entry. Walked from the start, each entry unpacked in turn.
class SharedUsageEntries {
 public:
  // A run of consecutive entries and their sums, so that a sum over a long stretch can take
  // whole runs instead of unpacking each entry.
  struct Run {
    PackedUsageEntries::Reader start;  // unpacks the run's first entry next
    std::size_t count = 0;
    platform::Date first = 0;
    platform::Date last = 0;
    std::int64_t lines = 0;
    std::int64_t units = 0;
    TokenBreakdown tokens{};
    std::vector<std::pair<ModelName, TokenBreakdown>> byModel{};  // in order of first use
  };

  // What the runs know of the whole walk.
  struct Summary {
    std::vector<Run> runs;
    // Every stamp a number and no count (units too) below zero: sums that saturate then come out the same
    // in any grouping, and a run lies within its first and last stamps.
    bool groupable = true;
  };

  static constexpr std::size_t kRunLength = 4096;

  // The packs a walk is held in, walked one after the other: one, or one for each stretch of
  // time that was merged apart.
  using Segments = std::vector<std::shared_ptr<const PackedUsageEntries>>;

  // Unpacks the entries in turn, pack after pack.
  class Cursor {
   public:
    Cursor() = default;
    explicit Cursor(const Segments* segments) : segments_(segments) { advance(0); }
    const UsageEntry& value() const { return current_; }
    void advance(std::size_t /*index*/) {
      if (segments_ == nullptr) return;
      PackedUsageEntries::Item item;
      while (at_ < segments_->size()) {
        if (!reader_) reader_.emplace(*(*segments_)[at_]);
        if (reader_->next(item)) {
          current_ = entryOf(item);
          return;
        }
        reader_.reset();
        ++at_;
      }
    }

   private:
    const Segments* segments_ = nullptr;
    std::size_t at_ = 0;
    std::optional<PackedUsageEntries::Reader> reader_;
    UsageEntry current_;
  };
  using Iterator = CursorIterator<UsageEntry, Cursor>;

  // Packs entries one by one, in the order they are to be walked.
  class Writer {
   public:
    // The pack's offset field holds the count of lines instead: a walk is never trimmed by offset.
    void append(const UsageEntry& entry) {
      // Each neighbour compared as a check for time order would compare them.
      if (!pack_.empty() && entry.timestamp < lastTimestamp_) inTimeOrder_ = false;
      lastTimestamp_ = entry.timestamp;
      pack_.append(static_cast<std::uint64_t>(entry.lines), entry);
    }
    [[nodiscard]] SharedUsageEntries finish() {
      pack_.shrinkToFit();
      auto pack = std::make_shared<const PackedUsageEntries>(std::move(pack_));
      Summary summary = summarised(*pack);
      return SharedUsageEntries(Segments{std::move(pack)}, std::move(summary), inTimeOrder_);
    }

   private:
    PackedUsageEntries pack_;
    platform::Date lastTimestamp_ = 0;
    bool inTimeOrder_ = true;
  };

  SharedUsageEntries() = default;
  explicit SharedUsageEntries(std::span<const UsageEntry> entries) {
    Writer writer;
    for (const UsageEntry& entry : entries) writer.append(entry);
    *this = writer.finish();
  }

  // The walks one after the other, as one walk: made apart (by workers, each a stretch of time)
  // and joined without packing their entries again.
  [[nodiscard]] static SharedUsageEntries joined(std::span<const SharedUsageEntries> parts);

  [[nodiscard]] std::size_t size() const { return size_; }
  [[nodiscard]] bool empty() const { return size() == 0; }
  [[nodiscard]] std::size_t packedBytes() const { return packedBytes_; }
  // No entry is stamped before the one before it, as a walk's entries are: the sums need not
  // check, which would cost a second walk.
  [[nodiscard]] bool inTimeOrder() const { return inTimeOrder_; }
  // The walk in runs of kRunLength entries (the last of each pack may be shorter); none for an
  // empty walk.
  [[nodiscard]] const Summary* summary() const { return summary_.get(); }

  // An entry as the pack holds it.
  [[nodiscard]] static UsageEntry entryOf(const PackedUsageEntries::Item& item) {
    UsageEntry entry = item.entry;
    entry.lines = static_cast<std::int64_t>(item.offset);
    return entry;
  }
  [[nodiscard]] Iterator begin() const { return Iterator(Cursor(entries_.get()), 0); }
  [[nodiscard]] Iterator end() const { return Iterator(Cursor(), size()); }

  [[nodiscard]] std::vector<UsageEntry> toVector() const {
    std::vector<UsageEntry> out;
    out.reserve(size());
    for (const UsageEntry& entry : *this) out.push_back(entry);
    return out;
  }

  friend bool operator==(const SharedUsageEntries& a, const SharedUsageEntries& b) {
    return a.entries_ == b.entries_ || (a.size() == b.size() && std::ranges::equal(a, b));
  }

 private:
  SharedUsageEntries(Segments segments, Summary summary, bool inTimeOrder);

  static Summary summarised(const PackedUsageEntries& pack);

  std::shared_ptr<const Segments> entries_;
  std::shared_ptr<const Summary> summary_;
  std::size_t size_ = 0;
  std::size_t packedBytes_ = 0;
  bool inTimeOrder_ = true;
};

}  // namespace usage
