#pragma once

#include <map>
#include <string>
#include <vector>

// Which of the bar's icons appeared, disappeared or crossed the fence between hidden and
// shown since a recorded snapshot.
namespace DodiRerTightFenceMonitor {

struct Snapshot {
  std::map<std::string, double> minXByID;
  double fenceX = 0;  // a left edge below it lies on the hidden side
  friend bool operator==(const Snapshot&, const Snapshot&) = default;
};

// Sorted ascending.
std::vector<std::string> changedIDs(const Snapshot& baseline, const Snapshot& live);

}  // namespace DodiRerTightFenceMonitor
