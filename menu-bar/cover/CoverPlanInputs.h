#pragma once

#include "platform/Screen.h"

#include <optional>
#include <string>
#include <vector>

// The request for a plain cover, as the manager builds it; x values are global points.
struct CoverPlanInputs {
  // An item that must never be covered, by name and the x of its middle.
  struct Essential {
    std::string name;
    double midX = 0;
  };

  platform::Screen screen;
  // The right edge of the camera notch; absent on a screen without one.
  std::optional<double> notchRightEdge;
  double frontmostMenusMaxX = 0;
  // Left edges of our own status items on that bar.
  std::vector<double> ownIconMinXs;
  std::vector<Essential> essentials;
};
