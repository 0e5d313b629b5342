#include "platform/MainQueue.h"
#include "platform/SavePanel.h"
#include "platform/sim/Desktop.h"
#include "platform/sim/SavePanelWorld.h"

#include <utility>

namespace sim {

std::vector<SavePanelWorld::Shown>& SavePanelWorld::shown() {
  static std::vector<Shown> panels;
  return panels;
}

std::optional<std::string>& SavePanelWorld::answer() {
  static std::optional<std::string> path;
  return path;
}

std::optional<std::string> SavePanelWorld::respond(const platform::SavePanel& panel, bool asSheet) {
  shown().push_back({panel, asSheet});
  Desktop::shared().record("save panel " + panel.title + ": " + panel.nameFieldStringValue);
  const std::optional<std::string>& path = answer();
  if (!path) return std::nullopt;
  if (path->ends_with('/')) return *path + panel.nameFieldStringValue;
  return path;
}

}  // namespace sim

namespace platform {

std::optional<std::string> SavePanel::runModal() const { return sim::SavePanelWorld::respond(*this, false); }

void SavePanel::beginSheetModal(Window&, std::function<void(std::optional<std::string>)> completion) const {
  auto chosen = sim::SavePanelWorld::respond(*this, true);
  MainQueue::async([completion = std::move(completion), chosen = std::move(chosen)] {
    if (completion) completion(chosen);
  });
}

}  // namespace platform
