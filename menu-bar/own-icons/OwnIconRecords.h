#pragma once

#include "platform/Geometry.h"

#include <string>

namespace platform {
class StatusButton;
}

namespace ownicons {

// One of the program's own icons: its name and horizontal extent in global points.
struct OwnIconEdge {
  std::string name;
  double minX = 0;
  double maxX = 0;
};

// One of the program's own status buttons and its frame in global points.
struct OwnIconButton {
  std::string label;
  platform::StatusButton* button = nullptr;
  platform::Rect frame;
};

}  // namespace ownicons
