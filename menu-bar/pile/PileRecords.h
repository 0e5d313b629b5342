#pragma once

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

}  // namespace pile
