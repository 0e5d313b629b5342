#include "menu-bar/packed/DodiRerTightFenceMonitor.h"

#include <set>

namespace DodiRerTightFenceMonitor {

std::vector<std::string> changedIDs(const Snapshot& baseline, const Snapshot& live) {
  std::set<std::string> changed;
  for (const auto& [id, edge] : baseline.minXByID) {
    const auto now = live.minXByID.find(id);
    if (now == live.minXByID.end() || (edge < baseline.fenceX) != (now->second < live.fenceX)) changed.insert(id);
  }
  for (const auto& [id, edge] : live.minXByID) {
    if (!baseline.minXByID.contains(id)) changed.insert(id);
  }
  return {changed.begin(), changed.end()};
}

}  // namespace DodiRerTightFenceMonitor
