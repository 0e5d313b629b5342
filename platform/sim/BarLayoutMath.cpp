#include "platform/sim/BarLayoutMath.h"

#include <algorithm>

namespace sim {

std::vector<BarLayoutMath::Entry> BarLayoutMath::rightToLeft(std::vector<Entry> entries) {
  std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    if (a.position != b.position) return a.position < b.position;
    return a.order < b.order;
  });
  return entries;
}

BarLayoutMath::Result BarLayoutMath::layout(const Input& input) {
  Result result;
  const auto entries = rightToLeft(input.entries);
  const double top = input.bar.minY();
  const double height = input.bar.height();
  double x = input.bar.maxX();
  std::size_t shown = 0;
  for (const auto& entry : entries) {
    const double width = std::max(entry.width, 0.0);
    if (x - width < input.leftLimit) break;
    x -= width;
    result.items.push_back(Placed{entry.id, platform::Rect::make(x, top, width, height), ItemSpot::bar});
    ++shown;
  }
  result.overflowed = shown < entries.size();
  if (!result.overflowed) return result;

  if (!input.systemPile) {
    // Packed on leftwards from the display's left end, so they sit at negative x.
    double left = input.bar.minX();
    for (std::size_t i = shown; i < entries.size(); ++i) {
      const double width = std::max(entries[i].width, 0.0);
      left -= width;
      result.items.push_back(Placed{entries[i].id, platform::Rect::make(left, top, width, height), ItemSpot::offLeft});
    }
    return result;
  }

  // The arrow needs room of its own: the leftmost shown items give way to it.
  while (shown > 0 && x - input.arrowWidth < input.leftLimit) {
    x = result.items.back().frame.maxX();
    result.items.pop_back();
    --shown;
  }
  if (x - input.arrowWidth >= input.leftLimit) {
    result.items.push_back(
        Placed{input.arrowId, platform::Rect::make(x - input.arrowWidth, top, input.arrowWidth, height), ItemSpot::bar});
  }
  // The pile is a bar of its own just below the bar, filled right to left.
  double pileX = input.bar.maxX();
  for (std::size_t i = shown; i < entries.size(); ++i) {
    const double width = std::max(entries[i].width, 0.0);
    pileX -= width;
    result.items.push_back(Placed{entries[i].id, platform::Rect::make(pileX, top + height, width, height), ItemSpot::pile});
  }
  return result;
}

}  // namespace sim
