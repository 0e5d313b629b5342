#include "platform/sim/Driver.h"
#include "platform/sim/SavePanelWorld.h"
#include "platform/sim/WebWorld.h"

namespace sim {

void Driver::setContentRuleStore(ContentRuleStoreMode mode) { WebWorld::setStoreMode(mode); }

void Driver::answerSavePanels(std::optional<std::string> path) {
  SavePanelWorld::answer() = std::move(path);
  SavePanelWorld::shown().clear();
}

std::vector<std::string> Driver::shownSavePanels() const {
  std::vector<std::string> out;
  for (const auto& shown : SavePanelWorld::shown()) out.push_back(shown.panel.title + ": " + shown.panel.nameFieldStringValue);
  return out;
}

}  // namespace sim
