#include "app/WindowSpaceRule.h"

#include "platform/Window.h"

namespace WindowSpaceRule {

Plan plan(unsigned collectionBehaviour) {
  using namespace platform::CollectionBehavior;
  if ((collectionBehaviour & canJoinAllSpaces) == 0) {
    return Plan{Flip::joinEverySpace, (collectionBehaviour & ~(canJoinAllSpaces | moveToActiveSpace)) | canJoinAllSpaces};
  }
  return Plan{Flip::leaveEverySpace, collectionBehaviour & ~(canJoinAllSpaces | stationary)};
}

const char* name(Flip flip) { return flip == Flip::joinEverySpace ? "joinEverySpace" : "leaveEverySpace"; }

}  // namespace WindowSpaceRule
