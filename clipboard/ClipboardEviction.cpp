#include "clipboard/ClipboardEviction.h"

#include <algorithm>
#include <limits>

std::int64_t clipboardPathsByteSize(const std::vector<std::string>& paths) {
  std::int64_t total = 0;
  for (const auto& path : paths) total += static_cast<std::int64_t>(path.size());
  return total;
}

std::vector<std::size_t> ClipboardEvictionLogic::ordinaryNewestFirst(const std::vector<ClipboardEntry>& entries) {
  std::vector<std::size_t> order;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].isOrdinary()) order.push_back(i);
  }
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return entries[a].copiedAt > entries[b].copiedAt; });
  return order;
}

std::int64_t ClipboardEvictionLogic::byteCap(std::int64_t megabytes) {
  constexpr std::int64_t kMegabyte = 1'048'576;
  if (megabytes < 1) return 0;
  if (megabytes > std::numeric_limits<std::int64_t>::max() / kMegabyte) return std::numeric_limits<std::int64_t>::max();
  return megabytes * kMegabyte;
}
