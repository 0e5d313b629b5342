/*
 * Keeps the icons that lie far enough left, sorts them by left edge and returns their names; with
 * the edge at 500 and a margin of 4, 495 is named and 496 isn't.
 */
#include "menu-bar/own-icons/OwnIconsLeftOfSeparator.h"

#include <algorithm>

std::vector<std::string> ownIconsLeftOfSeparator(double separatorMaxX, const std::vector<OwnIconMinX>& ownIcons,
                                                 double margin) {
  std::vector<OwnIconMinX> left;
  for (const auto& icon : ownIcons) {
    if (icon.minX < separatorMaxX - margin) left.push_back(icon);
  }
  std::ranges::stable_sort(left, {}, &OwnIconMinX::minX);
  std::vector<std::string> names;
  names.reserve(left.size());
  for (const auto& icon : left) names.push_back(icon.name);
  return names;
}
