#pragma once

#include "platform/Geometry.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace sim {

// Where an item ended up on one display's bar.
enum class ItemSpot {
  bar,      // shown on the bar
  offLeft,  // did not fit: moved off the display's left end (before macOS 27)
  pile,     // did not fit: kept in the system's overflow pile (macOS 27)
};

// How the window server packs one display's status items: right to left from the display's
// right edge by preferred position (smaller is further right), item windows touching, up to
// where the front application's menus (or the notch) end.
namespace BarLayoutMath {

struct Entry {
  std::uint64_t id = 0;
  double width = 0;         // the item window's width in points
  double position = 0;      // preferred position: distance from the right end, larger is further left
  std::uint64_t order = 0;  // creation order; of two equal positions the newer sits further left
};

struct Input {
  platform::Rect bar;  // the display's bar in global space (top-left, y down)
  double leftLimit = 0;  // global x where the items' area begins
  std::vector<Entry> entries;  // the visible items, in any order
  bool systemPile = false;     // macOS 27: overflow goes into the system's pile behind an arrow
  std::uint64_t arrowId = 0;
  double arrowWidth = 0;
};

struct Placed {
  std::uint64_t id = 0;
  platform::Rect frame;  // global; for pile items, their place in the pile's bar below the bar
  ItemSpot spot = ItemSpot::bar;
  friend bool operator==(const Placed&, const Placed&) = default;
};

struct Result {
  // Right to left: the shown items (and the arrow, leftmost, when there is one), then the
  // items that did not fit, in the same order.
  std::vector<Placed> items;
  bool overflowed = false;
};

// The entries from right to left.
std::vector<Entry> rightToLeft(std::vector<Entry> entries);
Result layout(const Input& input);

}  // namespace BarLayoutMath
}  // namespace sim
