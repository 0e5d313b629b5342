#pragma once

#include "launch/OwnStatusItem.h"

#include <functional>
#include <vector>

// Room on the bar for an item coming out of the system's overflow: our items (all but the
// chevron) shrink to nothing and get their lengths back afterwards. Made and owned by the
// application delegate, which passes in what the shrink needs of it; main thread only.
class PileRoomShrink {
 public:
  struct Needs {
    // Our visible items, in a fixed order, the chevron first.
    std::function<std::vector<OwnStatusItem>()> ownStatusItems;
  };

  explicit PileRoomShrink(Needs needs);

  // Shrinks our items to nothing, or gives them their lengths back; whether the bar changed.
  bool shrink(bool shrink);

  // Non-empty exactly while our items are shrunk, with the lengths they had.
  [[nodiscard]] const std::vector<ShrunkOwnItem>& lengthsBefore() const { return lengthsBefore_; }

 private:
  Needs needs_;
  std::vector<ShrunkOwnItem> lengthsBefore_;
};
