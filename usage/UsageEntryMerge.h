#pragma once

#include "usage/SharedUsageEntries.h"
#include "usage/UsageEntry.h"

#include <span>
#include <vector>

namespace usage {

class UsageEntryList;

// Every sum the usage views make (session blocks, units up to an instant, tokens by range,
// model and bar, message counts) treats lines of the same instant and model alike, so they
// are kept as one entry: a scan over many logs then holds one entry per instant and model
// instead of one per line.
namespace UsageEntryMerge {

// The entries of all lists, those of the same timestamp and model summed into one (units and
// tokens added, `lines` counted), in time order, the models of one instant by name. Each
// list is walked once in order (sorted first if its lines are not in time order) and the
// lists are merged side by side, so no table of every entry is made. When every list's times
// rise, up to `workers` threads (the caller's among them) each merge a stretch of time; the
// entries and every sum are the same for any number of workers.
[[nodiscard]] SharedUsageEntries merged(std::span<const UsageEntryList> lists, int workers = 1);

}  // namespace UsageEntryMerge
}  // namespace usage
