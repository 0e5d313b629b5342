#pragma once

#include "platform/Geometry.h"

#include <optional>
#include <string>

namespace platform {
class StatusButton;
}

namespace replay {

// Where a click on one icon drawn in the packed cover goes.
struct TightRoute {
  enum class Kind { own, foreign, unlisted };
  Kind kind = Kind::unlisted;
  platform::StatusButton* button = nullptr;  // own
  platform::Rect frame;                      // own, unlisted: where it is drawn
  std::string key;                           // foreign
  std::string bundleID;                      // foreign
  std::optional<std::string> detail;         // foreign
  std::optional<std::string> identifier;     // foreign
  double minX = 0;                           // foreign: the real item's left edge
};

}  // namespace replay
