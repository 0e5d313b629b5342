#pragma once

#include "menu-bar/census/DodiRerBarItem.h"
#include "platform/Time.h"

#include <utility>
#include <vector>

// The manager's reading of the bar: the items of the last census, replaced whole by each one,
// when it was read, and the copy kept from just before a sweep moved items into the overflow
// (the list still shows them where they stood). Main thread only.
class BarItemCache {
 public:
  [[nodiscard]] const std::vector<DodiRerBarItem>& items() const { return items_; }
  // When the bar was last read; the distant past before the first census.
  [[nodiscard]] platform::Date stamp() const { return stamp_; }
  [[nodiscard]] const std::vector<DodiRerBarItem>& preSweep() const { return preSweep_; }

  void replace(std::vector<DodiRerBarItem> items) { items_ = std::move(items); }
  void clear() { items_.clear(); }
  void stampRead(platform::Date at) { stamp_ = at; }
  // Keeps the items as they stand before a sweep moves them.
  void keepPreSweep() { preSweep_ = items_; }

  // Tests edit single items in place and give the copy from before a sweep.
  std::vector<DodiRerBarItem>& itemsForTesting() { return items_; }
  void setPreSweepForTesting(std::vector<DodiRerBarItem> items) { preSweep_ = std::move(items); }

 private:
  std::vector<DodiRerBarItem> items_;
  platform::Date stamp_ = platform::kDistantPast;
  std::vector<DodiRerBarItem> preSweep_;
};
