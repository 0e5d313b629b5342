#pragma once

#include "usage/SharedUsageEntries.h"
#include "usage/UsageEntry.h"

#include <cstddef>
#include <span>
#include <vector>

namespace usage {

class UsageEntryList;

// Every sum the usage views make (session blocks, units up to an instant, tokens by range,
// model and bar, message counts) treats lines of the same instant and model alike, so they
// are kept as one entry: a scan over many logs then holds one entry per instant and model
// instead of one per line.
namespace UsageEntryMerge {

// How many bytes of sorted copies of out-of-order logs a merge holds at once (besides the
// one being made): the copies of a heavy user's unordered logs would otherwise all be held
// together, tens of megabytes beside everything else the program keeps.
inline constexpr std::size_t kSortedCopyBudget = 4u << 20;

// What a merge held on its way, for a caller that bounds it.
struct MergeCost {
  std::size_t mostSortedBytesHeld = 0;  // sorted copies held at once
  int passes = 0;                       // merges of a batch of logs into the entries so far
};

// The entries of all lists, those of the same timestamp and model summed into one (units and
// tokens added, `lines` counted), in time order, the models of one instant by name. Each
// list is walked once in order (sorted first if its lines are not in time order) and the
// lists are merged side by side, so no table of every entry is made. When every list's times
// rise, up to `workers` threads (the caller's among them) each merge a stretch of time; the
// entries and every sum are the same for any number of workers.
// Logs are taken in batches, in the order given, whose sorted copies stay within
// `sortedCopyBudget` (a batch holds at least one log); each batch is merged into the entries
// of the batches before it, which are walked first, so every sum adds in the same order as a
// single merge of all lists would.
[[nodiscard]] SharedUsageEntries merged(std::span<const UsageEntryList> lists, int workers = 1,
                                        std::size_t sortedCopyBudget = kSortedCopyBudget, MergeCost* cost = nullptr);

}  // namespace UsageEntryMerge
}  // namespace usage
