#pragma once

#include "usage/UsageEntry.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <span>
#include <utility>
#include <vector>

namespace usage {

// A list of usage entries shared read-only, so that one walk's entries are held once while the
// walk's memory of them, a scan's result and the tracker all keep them.
class SharedUsageEntries {
 public:
  SharedUsageEntries() = default;
  explicit SharedUsageEntries(std::vector<UsageEntry> entries)
      : entries_(std::make_shared<const std::vector<UsageEntry>>(std::move(entries))) {}

  [[nodiscard]] std::span<const UsageEntry> span() const {
    return entries_ ? std::span<const UsageEntry>(*entries_) : std::span<const UsageEntry>();
  }
  operator std::span<const UsageEntry>() const { return span(); }

  [[nodiscard]] std::size_t size() const { return span().size(); }
  [[nodiscard]] bool empty() const { return size() == 0; }
  const UsageEntry& operator[](std::size_t index) const { return span()[index]; }
  [[nodiscard]] auto begin() const { return span().begin(); }
  [[nodiscard]] auto end() const { return span().end(); }

  friend bool operator==(const SharedUsageEntries& a, const SharedUsageEntries& b) {
    const auto x = a.span();
    const auto y = b.span();
    return std::equal(x.begin(), x.end(), y.begin(), y.end());
  }

 private:
  std::shared_ptr<const std::vector<UsageEntry>> entries_;
};

}  // namespace usage
