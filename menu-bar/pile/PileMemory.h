#pragma once

#include "menu-bar/census/DodiRerBarItem.h"
#include "menu-bar/pile/PileRecords.h"

#include <map>
#include <optional>
#include <set>
#include <string>
#include <sys/types.h>
#include <vector>

// What the manager remembers of the system's overflow (the pile) between censuses: every icon
// seen where a census can see it, the left edges of the last census taken while nothing moved
// the icons, the icons their applications took away (with the owning process), and what the
// last census on 27 said of the arrow. Keys are pile keys (PileKey). Main thread only.
class PileMemory {
 public:
  // Owner bundle to process id, as DodiRerIconOwners::runningOwners answers.
  using Owners = std::map<std::string, pid_t>;

  // Told by every census on 27 right after its items replaced the cache. `disturbed`: a hide,
  // a sweep, shrunk room or a full-screen hold moves icons, so no baseline is kept.
  void noteWalk(const std::vector<DodiRerBarItem>& cache, const pile::PileWalk& walk, bool disturbed);
  // A fresh census after the arrow went missing: remembered icons of running applications it
  // does not list were taken away by their applications.
  void noteArrowMissing(const std::vector<DodiRerBarItem>& cache);
  // An opening from the pile bar did not find the icon: taken away while its owner still runs.
  void noteNotFound(const std::string& key);
  // Icons moved on purpose (a reading of the pile): the next census sets a new baseline.
  void forgetEdges() { lastEdges_.clear(); }

  // The gone keys whose recorded process still runs.
  [[nodiscard]] std::set<std::string> goneNow(const Owners& running) const;
  [[nodiscard]] bool arrowOpens() const { return arrowOpens_; }
  [[nodiscard]] const std::map<std::string, DodiRerBarItem>& seen() const { return seen_; }
  [[nodiscard]] const std::map<std::string, double>& lastEdges() const { return lastEdges_; }
  [[nodiscard]] const std::map<std::string, pid_t>& gone() const { return gone_; }
  [[nodiscard]] const std::optional<pile::PileWalk>& lastWalk() const { return lastWalk_; }

  void rememberForTesting(const std::string& key, const DodiRerBarItem& item) { seen_.insert_or_assign(key, item); }
  void setGoneForTesting(const std::string& key, pid_t pid) { gone_[key] = pid; }
  void forgetGoneForTesting() { gone_.clear(); }
  void setArrowOpensForTesting(bool opens) { arrowOpens_ = opens; }

 private:
  std::map<std::string, DodiRerBarItem> seen_;
  std::map<std::string, double> lastEdges_;
  std::map<std::string, pid_t> gone_;
  bool arrowOpens_ = false;
  std::set<std::string> unreadBundles_;
  std::optional<pile::PileWalk> lastWalk_;
};
