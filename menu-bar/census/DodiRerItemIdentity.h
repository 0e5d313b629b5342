#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Stable strings for other applications' bar items read through Accessibility, where an item
// has no handle that outlives its process. Pure; any thread.

// Joins the parts of identities and keys; no title or identifier contains it.
inline constexpr char kItemKeySeparator = '\x01';

// A left edge in points to the nearest whole number, halves away from zero; a value beyond
// the integer range saturates and NaN gives 0 (callers keep non-finite edges away).
[[nodiscard]] std::int64_t wholeNumberMinX(double minX);

// One string per reading, so that a census can drop a second reading of the same item:
// "id" SEP identifier SEP minX with a non-empty identifier, else
// "bd" SEP bundle identifier SEP detail SEP minX.
[[nodiscard]] std::string dodiRerItemIdentity(const std::optional<std::string>& identifier, const std::string& bundleID,
                                              const std::optional<std::string>& detail, double minX);

struct KeyedItem {
  std::string key;
  double minX = 0;
};

// The keys made distinct from left to right: the leftmost item with a key keeps it, the n-th
// (n = 2, 3, ...) gets key SEP "#" n. Equal edges count in input order. Same length and order.
[[nodiscard]] std::vector<std::string> uniquedItemKeys(const std::vector<KeyedItem>& items);
