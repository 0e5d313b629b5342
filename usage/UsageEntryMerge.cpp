#include "usage/UsageEntryMerge.h"

#include "usage/CountMath.h"
#include "usage/UsageEntryList.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <exception>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>

namespace usage::UsageEntryMerge {
namespace {

// The order of the merged list: by time, one instant's models by name. Interned names are
// compared as text only when they differ.
bool before(const UsageEntry& a, const UsageEntry& b) {
  if (a.timestamp != b.timestamp) return a.timestamp < b.timestamp;
  // Instants told apart by their bits alone (0 and -0) stay apart, as they are summed apart.
  const auto aBits = std::bit_cast<std::uint64_t>(a.timestamp);
  const auto bBits = std::bit_cast<std::uint64_t>(b.timestamp);
  if (aBits != bBits) return aBits < bBits;
  if (a.model == b.model) return false;
  return a.model < b.model;
}

bool sameSlot(const UsageEntry& a, const UsageEntry& b) {
  // The date's bits: equal only when the instants are.
  return std::bit_cast<std::uint64_t>(a.timestamp) == std::bit_cast<std::uint64_t>(b.timestamp) && a.model == b.model;
}

// One file's entries in merge order. A log written in time order, the common case, is walked
// as it is packed; another is unpacked, sorted (keeping its lines of one instant and model in
// line order) and packed again, once however many workers walk it, so that only one file's
// plain entries are held at a time: a walk over many unordered logs would otherwise hold 64
// bytes for every line of them at once.
class OrderedList {
 public:
  explicit OrderedList(const UsageEntryList& list) : list_(&list) {
    // Rising times are in merge order whatever the models.
    if (list.timesRise() || std::is_sorted(list.begin(), list.end(), before)) return;
    std::vector<UsageEntry> entries = list.toVector();
    std::stable_sort(entries.begin(), entries.end(), before);
    auto sorted = std::make_shared<PackedUsageEntries>();
    // The pack's offset field carries each entry's count of lines, as a walk's pack does.
    for (const UsageEntry& entry : entries) sorted->append(static_cast<std::uint64_t>(entry.lines), entry);
    sorted->shrinkToFit();
    sorted_ = std::move(sorted);
  }

  const UsageEntryList& list() const { return *list_; }
  // The entries sorted, for a list not in merge order as it is; null otherwise.
  const PackedUsageEntries* sorted() const { return sorted_.get(); }
  std::size_t sortedBytes() const { return sorted_ ? sorted_->packedBytes() : 0; }

 private:
  const UsageEntryList* list_;
  std::shared_ptr<const PackedUsageEntries> sorted_;
};

// A walk over one file's entries in merge order, or over those of one stretch of time.
class Source {
 public:
  explicit Source(const OrderedList& ordered)
      : at_(ordered.list().begin()), end_(ordered.list().end()), sorted_(ordered.sorted()) {
    if (sorted_ == nullptr) return;
    startPack();
  }
  // Entries packed in merge order, each with its count of lines in the offset field.
  explicit Source(const PackedUsageEntries& pack) : sorted_(&pack) { startPack(); }

  // Ends the source before the first entry at or after `until`; for times that never fall only.
  void stopAt(platform::Date until) { until_ = until; }
  // Moves past the entries before `from`; for times that never fall only.
  void skipBefore(platform::Date from) {
    while (!done() && current().timestamp < from) advance();
  }

  bool done() const {
    if (sorted_ ? left_ == 0 : at_ == end_) return true;
    return until_ && !(current().timestamp < *until_);
  }
  const UsageEntry& current() const { return sorted_ ? current_ : *at_; }
  void advance() {
    if (sorted_) {
      --left_;
      load();
    } else {
      ++at_;
    }
  }

 private:
  void startPack() {
    reader_.emplace(*sorted_);
    left_ = sorted_->size();
    load();
  }
  void load() {
    PackedUsageEntries::Item item;
    if (left_ > 0 && reader_->next(item)) current_ = SharedUsageEntries::entryOf(item);
  }

  UsageEntryList::Iterator at_;
  UsageEntryList::Iterator end_;
  // Unordered logs only: the entries sorted, read back one at a time.
  const PackedUsageEntries* sorted_ = nullptr;
  std::optional<PackedUsageEntries::Reader> reader_;
  std::size_t left_ = 0;
  UsageEntry current_;
  std::optional<platform::Date> until_;
};

// The sources not yet done, as a binary heap whose top holds the next entry; of equal entries
// the earlier source comes first, so each instant and model is summed in the order the files
// were given and their lines written.
class SourceHeap {
 public:
  explicit SourceHeap(std::vector<Source>& sources) : sources_(sources) {
    for (std::size_t i = 0; i < sources_.size(); ++i) {
      if (!sources_[i].done()) heap_.push_back(i);
    }
    for (std::size_t i = heap_.size() / 2; i-- > 0;) siftDown(i);
  }

  bool empty() const { return heap_.empty(); }
  Source& top() { return sources_[heap_.front()]; }

  // After the top source has advanced.
  void topMoved() {
    if (top().done()) {
      heap_.front() = heap_.back();
      heap_.pop_back();
    }
    if (!heap_.empty()) siftDown(0);
  }

 private:
  bool earlier(std::size_t a, std::size_t b) const {
    const UsageEntry& x = sources_[a].current();
    const UsageEntry& y = sources_[b].current();
    // Most pairs differ in time, which settles them at once.
    if (x.timestamp < y.timestamp) return true;
    if (y.timestamp < x.timestamp) return false;
    if (before(x, y)) return true;
    if (before(y, x)) return false;
    return a < b;
  }

  void siftDown(std::size_t at) {
    const std::size_t count = heap_.size();
    const std::size_t moving = heap_[at];
    for (;;) {
      std::size_t child = 2 * at + 1;
      if (child >= count) break;
      if (child + 1 < count && earlier(heap_[child + 1], heap_[child])) ++child;
      if (!earlier(heap_[child], moving)) break;
      heap_[at] = heap_[child];
      at = child;
    }
    heap_[at] = moving;
  }

  std::vector<Source>& sources_;
  std::vector<std::size_t> heap_;
};

// Merges the sources into `emit`, summing neighbours of the same instant and model.
template <class Emit>
void mergeSources(std::vector<Source>& sources, Emit&& emit) {
  // The entry being summed; emitted once the next one is of another instant or model.
  std::optional<UsageEntry> sum;
  // Every list in order, so entries of one instant and model arrive side by side.
  for (SourceHeap heap(sources); !heap.empty(); heap.topMoved()) {
    Source& source = heap.top();
    const UsageEntry& entry = source.current();
    if (sum && sameSlot(*sum, entry)) {
      sum->units = CountMath::add(sum->units, entry.units);
      sum->tokens += entry.tokens;
      sum->lines = CountMath::add(sum->lines, entry.lines);
    } else {
      if (sum) emit(*sum);
      sum = entry;
    }
    source.advance();
  }
  if (sum) emit(*sum);
}

// The stretches of time the workers take: the span from the earliest entry to the latest cut
// evenly. Empty (one worker for all) unless every list's times are numbers that never fall,
// since then each list in merge order holds a stretch's entries side by side and every instant
// lies in one stretch. Lines of one instant within a log, common in real logs, do not matter.
std::vector<platform::Date> stretchEdges(std::span<const UsageEntryList> lists, int workers) {
  if (workers < 2) return {};
  platform::Date earliest = std::numeric_limits<platform::Date>::infinity();
  platform::Date latest = -std::numeric_limits<platform::Date>::infinity();
  for (const UsageEntryList& list : lists) {
    if (list.empty()) continue;
    if (!list.timesNeverFall()) return {};
    earliest = std::min(earliest, (*list.begin()).timestamp);
    latest = std::max(latest, list.lastTimestamp());
  }
  if (!std::isfinite(earliest) || !std::isfinite(latest) || !(earliest < latest)) return {};
  std::vector<platform::Date> edges;
  for (int i = 1; i < workers; ++i) edges.push_back(earliest + (latest - earliest) * i / workers);
  return edges;
}

// One worker over every list, a batch of lists at a time: the sorted copies of a batch stay
// within the budget, and each batch is merged with the entries of those before it, which come
// first among equal entries.
SharedUsageEntries mergedInBatches(std::span<const UsageEntryList> lists, std::size_t budget, MergeCost& cost) {
  std::shared_ptr<const PackedUsageEntries> before;  // the batches so far, merged
  std::size_t next = 0;
  for (;;) {
    std::vector<OrderedList> batch;
    batch.reserve(lists.size() - next);
    std::size_t held = 0;
    while (next < lists.size() && (batch.empty() || held < budget)) {
      held += batch.emplace_back(lists[next++]).sortedBytes();
      cost.mostSortedBytesHeld = std::max(cost.mostSortedBytesHeld, held);
    }
    ++cost.passes;
    std::vector<Source> sources;
    sources.reserve(batch.size() + 1);
    if (before) sources.emplace_back(*before);
    for (const OrderedList& list : batch) sources.emplace_back(list);
    if (next == lists.size()) {
      SharedUsageEntries::Writer out;
      mergeSources(sources, [&](const UsageEntry& entry) { out.append(entry); });
      return out.finish();
    }
    // The pack's offset field carries each entry's count of lines, as a walk's pack does.
    auto merged = std::make_shared<PackedUsageEntries>();
    mergeSources(sources, [&](const UsageEntry& entry) {
      merged->append(static_cast<std::uint64_t>(entry.lines), entry);
    });
    merged->shrinkToFit();
    sources.clear();
    before = std::move(merged);
  }
}

}  // namespace

SharedUsageEntries merged(std::span<const UsageEntryList> lists, int workers, std::size_t sortedCopyBudget,
                          MergeCost* cost) {
  MergeCost ignored;
  MergeCost& spent = cost ? *cost : ignored;
  spent = MergeCost{};
  const std::vector<platform::Date> edges = stretchEdges(lists, workers);
  if (edges.empty()) return mergedInBatches(lists, sortedCopyBudget, spent);
  // Times that never fall: nothing is sorted, every list is walked as it is packed.
  spent.passes = 1;
  std::vector<OrderedList> ordered;
  ordered.reserve(lists.size());
  for (const UsageEntryList& list : lists) ordered.emplace_back(list);
  // Each stretch is merged apart into a walk of its own, summed by its worker too, and the walks
  // are joined in order: the walk's entries exactly, since no instant spans two.
  std::vector<SharedUsageEntries> stretches(edges.size() + 1);
  auto mergeStretch = [&](std::size_t index) {
    std::vector<Source> sources;
    sources.reserve(lists.size());
    for (const OrderedList& list : ordered) {
      Source& source = sources.emplace_back(list);
      if (index > 0) source.skipBefore(edges[index - 1]);
      if (index < edges.size()) source.stopAt(edges[index]);
    }
    SharedUsageEntries::Writer stretch;
    mergeSources(sources, [&](const UsageEntry& entry) { stretch.append(entry); });
    stretches[index] = stretch.finish();
  };
  std::exception_ptr failure;
  std::mutex failureLock;
  auto mergeOrKeepFailure = [&](std::size_t index) {
    try {
      mergeStretch(index);
    } catch (...) {
      std::lock_guard guard(failureLock);
      if (!failure) failure = std::current_exception();
    }
  };
  std::vector<std::thread> helpers;  // started and joined by the calling thread only
  std::size_t ownFrom = stretches.size();  // stretches no helper could be started for
  for (std::size_t index = 1; index < stretches.size(); ++index) {
    try {
      helpers.emplace_back(mergeOrKeepFailure, index);
    } catch (const std::system_error&) {
      ownFrom = index;  // no more threads to be had: the caller merges the rest itself
      break;
    }
  }
  mergeOrKeepFailure(0);
  for (std::size_t index = ownFrom; index < stretches.size(); ++index) mergeOrKeepFailure(index);
  for (std::thread& helper : helpers) helper.join();
  if (failure) std::rethrow_exception(failure);
  return SharedUsageEntries::joined(stretches);
}

}  // namespace usage::UsageEntryMerge
