#pragma once

#include "clipboard/ClipboardEntry.h"

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

// The identifiers to keep so that the measured sizes, walked newest first, stay within
// `maxBytes`: the newest always stays, and the walk stops at the first item that does not fit.
// A cap below one keeps everything; a negative size counts as zero.
template <class Id>
std::set<Id> clipboardKeepWithinByteCap(const std::vector<std::pair<Id, std::int64_t>>& items, std::int64_t maxBytes) {
  std::set<Id> kept;
  if (maxBytes < 1) {
    for (const auto& item : items) kept.insert(item.first);
    return kept;
  }
  std::int64_t total = 0;
  for (const auto& [id, bytes] : items) {
    const std::int64_t size = bytes < 0 ? 0 : bytes;
    // Saturating: a sum past the 64-bit range is over any cap.
    total = size > INT64_MAX - total ? INT64_MAX : total + size;
    if (total > maxBytes && !kept.empty()) return kept;
    kept.insert(id);
  }
  return kept;
}

// The UTF-8 bytes of the path texts themselves, not of the files they name.
std::int64_t clipboardPathsByteSize(const std::vector<std::string>& paths);

namespace ClipboardEvictionLogic {
// Indices of the ordinary entries (neither pinned nor snippets), by `copiedAt` latest first;
// equal times keep storage order.
std::vector<std::size_t> ordinaryNewestFirst(const std::vector<ClipboardEntry>& entries);
// Whole megabytes as bytes; none or fewer than one is no cap (0), and a count too large for
// 64 bits saturates.
std::int64_t byteCap(std::int64_t megabytes);
}  // namespace ClipboardEvictionLogic
