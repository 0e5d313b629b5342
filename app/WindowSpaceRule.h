#pragma once

// How a window on no Space is put back: for a moment it joins every Space, or leaves them if
// it had joined them all.
namespace WindowSpaceRule {

enum class Flip { joinEverySpace, leaveEverySpace };

struct Plan {
  Flip flip;
  unsigned temporaryBehaviour;
};

Plan plan(unsigned collectionBehaviour);
const char* name(Flip flip);

}  // namespace WindowSpaceRule
