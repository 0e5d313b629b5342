#pragma once

#include "app/CursorIterator.h"
#include "usage/PackedUsageEntries.h"
#include "usage/UsageEntry.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace usage {

// The usage entries of one log file, in line order: the committed entries followed by the
// entry of an unterminated last line, if any. The committed entries are shared read-only with
// the log cache, packed, and unpacked one by one as the list is walked, so handing out an
// unchanged file's entries copies nothing.
class UsageEntryList {
 public:
  // Unpacks the committed entries in turn, then takes the fragment.
  class Cursor {
   public:
    Cursor() = default;
    explicit Cursor(const UsageEntryList* list) : list_(list) {
      if (list_ != nullptr && list_->committed_) reader_.emplace(*list_->committed_);
      advance(0);
    }
    const UsageEntry& value() const { return current_; }
    void advance(std::size_t index) {
      if (list_ == nullptr || index >= list_->size()) return;
      if (index < list_->committedCount()) {
        PackedUsageEntries::Item item;
        if (reader_ && reader_->next(item)) current_ = item.entry;
      } else {
        current_ = *list_->fragment_;
      }
    }

   private:
    const UsageEntryList* list_ = nullptr;
    std::optional<PackedUsageEntries::Reader> reader_;
    UsageEntry current_;
  };
  using Iterator = CursorIterator<UsageEntry, Cursor>;

  UsageEntryList() = default;
  UsageEntryList(std::shared_ptr<const PackedUsageEntries> committed, std::optional<UsageEntry> fragment)
      : committed_(std::move(committed)), fragment_(std::move(fragment)) {}

  std::size_t size() const { return committedCount() + (fragment_ ? 1 : 0); }
  // The last entry's timestamp; for a non-empty list only.
  platform::Date lastTimestamp() const { return fragment_ ? fragment_->timestamp : committed_->lastTimestamp(); }
  // True when every entry is known to be later than the one before, without a walk; false
  // says only that a walk must tell.
  bool timesRise() const {
    if (!committed_ || committed_->empty()) return true;
    if (!committed_->timesRise()) return false;
    return !fragment_ || committed_->lastTimestamp() < fragment_->timestamp;
  }
  // True when every time is known to be a number no earlier than the one before, without a walk.
  bool timesNeverFall() const {
    const bool committed = committed_ && !committed_->empty();
    if (committed && !committed_->timesNeverFall()) return false;
    if (!fragment_) return true;
    if (std::isnan(fragment_->timestamp)) return false;
    return !committed || !(fragment_->timestamp < committed_->lastTimestamp());
  }
  bool empty() const { return size() == 0; }
  // Walking from the start is the only way in: each entry is unpacked from the one before.
  Iterator begin() const { return Iterator(Cursor(this), 0); }
  Iterator end() const { return Iterator(Cursor(), size()); }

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
    return a.size() == b.size() && std::ranges::equal(a, b);
  }

 private:
  std::size_t committedCount() const { return committed_ ? committed_->size() : 0; }

  std::shared_ptr<const PackedUsageEntries> committed_;
  std::optional<UsageEntry> fragment_;
};

}  // namespace usage
