// Letting clicks through the cover while a press on a drawn icon is replayed onto the real item.

#include "menu-bar/DodiRerCoverController.h"

void DodiRerCoverController::beginClickThrough() {}
void DodiRerCoverController::endClickThrough() {}
std::optional<std::uint32_t> DodiRerCoverController::clickThroughDestination(platform::Point) const {
  return std::nullopt;
}
