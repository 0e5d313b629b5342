/*
 * Turns readings of bar items into strings that can be compared from one reading to the next. An
 * identity carries the left edge as a rounded whole number, while the numbering of repeated keys
 * sorts by the unrounded edge. The functions share no state, and equal input gives equal strings.
 */
#include "menu-bar/census/DodiRerItemIdentity.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <numeric>

std::int64_t wholeNumberMinX(double minX) {
  if (std::isnan(minX)) return 0;
  // An edge of 2.5 gives 3 and one of -2.5 gives -3.
  const double rounded = std::round(minX);  // halves away from zero
  // 2^63 is the first double past the range; everything from there saturates.
  constexpr double kLimit = 9223372036854775808.0;
  // Casting a double outside the integer range is undefined, so both ends are tested before the
  // cast. -2^63 itself fits, hence the strict comparison below.
  if (rounded >= kLimit) return std::numeric_limits<std::int64_t>::max();
  if (rounded < -kLimit) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(rounded);
}

std::string dodiRerItemIdentity(const std::optional<std::string>& identifier, const std::string& bundleID,
                                const std::optional<std::string>& detail, double minX) {
  const std::string edge = std::to_string(wholeNumberMinX(minX));
  if (identifier && !identifier->empty()) {
    return std::string("id") + kItemKeySeparator + *identifier + kItemKeySeparator + edge;
  }
  return std::string("bd") + kItemKeySeparator + bundleID + kItemKeySeparator + detail.value_or("") +
         kItemKeySeparator + edge;
}

std::vector<std::string> uniquedItemKeys(const std::vector<KeyedItem>& items) {
  std::vector<std::string> keys;
  keys.reserve(items.size());
  for (const auto& item : items) keys.push_back(item.key);
  // Sorting indices instead of items leaves the result in input order.
  std::vector<std::size_t> visit(items.size());
  std::iota(visit.begin(), visit.end(), std::size_t{0});
  // A stable sort keeps equal edges in input order; NaN sorts last so the order stays strict.
  const auto edge = [&](std::size_t index) {
    const double minX = items[index].minX;
    return std::isnan(minX) ? std::numeric_limits<double>::infinity() : minX;
  };
  std::ranges::stable_sort(visit, [&](std::size_t a, std::size_t b) { return edge(a) < edge(b); });
  std::map<std::string, int> seen;
  for (const std::size_t index : visit) {
    // One key at edges 30, 10 and 20 comes out as "#3", unchanged and "#2".
    const int count = ++seen[items[index].key];
    if (count > 1) keys[index] = items[index].key + kItemKeySeparator + "#" + std::to_string(count);
  }
  return keys;
}
