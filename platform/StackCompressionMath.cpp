#include "platform/StackCompressionMath.h"

#include <algorithm>
#include <cstddef>

namespace platform::StackCompressionMath {

std::vector<double> compressedLengths(const std::vector<Squeezable>& views, double shortfall) {
  std::vector<double> lengths;
  lengths.reserve(views.size());
  for (const Squeezable& view : views) lengths.push_back(std::max(view.length, 0.0));
  if (!(shortfall > 0)) return lengths;
  // Groups in the order they give way: lowest resistance first, truncating texts first within it.
  std::vector<std::size_t> order(views.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  const auto givesWayBefore = [&](std::size_t a, std::size_t b) {
    if (views[a].resistance != views[b].resistance) return views[a].resistance < views[b].resistance;
    return views[a].truncates && !views[b].truncates;
  };
  std::stable_sort(order.begin(), order.end(), givesWayBefore);
  for (std::size_t start = 0; start < order.size() && shortfall > 1e-9;) {
    std::size_t end = start + 1;
    while (end < order.size() && !givesWayBefore(order[start], order[end])) ++end;
    // The group shares what is left evenly; a view that runs out passes its share on.
    for (;;) {
      std::size_t giving = 0;
      for (std::size_t k = start; k < end; ++k) giving += lengths[order[k]] > 1e-9 ? 1 : 0;
      if (giving == 0 || shortfall <= 1e-9) break;
      const double share = shortfall / static_cast<double>(giving);
      for (std::size_t k = start; k < end; ++k) {
        double& length = lengths[order[k]];
        if (length <= 1e-9) continue;
        const double taken = std::min(share, length);
        length -= taken;
        shortfall -= taken;
      }
    }
    start = end;
  }
  return lengths;
}

}  // namespace platform::StackCompressionMath
