#pragma once

#include "platform/Geometry.h"
#include "platform/Screen.h"

#include <set>
#include <string>

namespace pile {

// What the last census on 27 told the overflow pile.
struct PileWalk {
  bool agentAnswered = false;
  bool arrowListed = false;
  std::set<std::string> unreadBundles;
  friend bool operator==(const PileWalk&, const PileWalk&) = default;
};

// Where the pile bar goes: under the shielded arrow, on its screen.
struct PileBarPlace {
  platform::Rect rect;
  platform::Screen screen;
};

}  // namespace pile
