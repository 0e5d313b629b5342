#pragma once

#include <string>
#include <vector>

// One of the program's own icons by name and left edge, in global points.
struct OwnIconMinX {
  std::string name;
  double minX = 0;
};

// The names of the own icons whose left edge lies more than `margin` left of the separator's
// right edge, leftmost first; icons with equal left edges keep their given order. An icon
// exactly `margin` left of the edge still counts as right of the separator. Pure.
std::vector<std::string> ownIconsLeftOfSeparator(double separatorMaxX, const std::vector<OwnIconMinX>& ownIcons,
                                                 double margin);
