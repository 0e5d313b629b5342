/*
 * Judges from successive censuses whether an icon missing from the bar was taken away by its
 * application. noteWalk() feeds seen_, which supplies the owner for every later verdict, and
 * compares left edges with the last undisturbed census. Verdicts land in gone_ with the owner's
 * process id, and goneNow() lets them lapse when that process ends.
 */
#include "menu-bar/pile/PileMemory.h"

#include "app/DodiRerDiag.h"
#include "menu-bar/census/DodiRerIconOwners.h"
#include "menu-bar/pile/ApplePileBar.h"
#include "menu-bar/pile/PileKey.h"

#include <algorithm>

namespace {

// An item that stands somewhere a census can see it: at least 1 pt wide, not left of x = 0.
bool standsOnScreen(const DodiRerBarItem& item) {
  return item.frame.width() >= 1 && item.frame.minX() >= 0;
}

// Pile keys for the log: "/" for the separator, in ascending order.
std::string shownSorted(const std::set<std::string>& keys) {
  std::vector<std::string> shown;
  for (const auto& key : keys) shown.push_back(PileKey::shown(key));
  std::ranges::sort(shown);
  std::string text;
  for (const auto& part : shown) text += (text.empty() ? "" : ", ") + part;
  return text;
}

}  // namespace

void PileMemory::noteWalk(const std::vector<DodiRerBarItem>& cache, const pile::PileWalk& walk, bool disturbed) {
  // The walk and the icons on screen are recorded even when the agent gave no answer; the arrow,
  // the unread bundles, the verdicts and the edges then stay as they were.
  lastWalk_ = walk;
  for (const auto& item : cache) {
    if (standsOnScreen(item)) seen_.insert_or_assign(PileKey::of(item), item);
  }
  // Without the agent's answer nothing can be concluded about the pile.
  if (!walk.agentAnswered) return;
  arrowOpens_ = walk.arrowListed;
  unreadBundles_ = walk.unreadBundles;
  // A listed icon is not gone, wherever it stands, so this asks for no place on screen.
  for (const auto& item : cache) gone_.erase(PileKey::of(item));

  if (disturbed) {
    // Edges from before a hide or sweep would make moved icons look taken away, so the next
    // undisturbed census starts afresh.
    lastEdges_.clear();
    return;
  }

  std::map<std::string, double> edges;
  for (const auto& item : cache) {
    if (!standsOnScreen(item)) continue;
    const std::string key = PileKey::of(item);
    const auto [at, inserted] = edges.try_emplace(key, item.frame.minX());
    // Icons sharing a key count by their leftmost edge: 700 and 650 give 650.
    if (!inserted) at->second = std::min(at->second, item.frame.minX());
  }

  std::set<std::string> away;
  for (const auto& key : ApplePileBar::takenAway(lastEdges_, edges)) {
    const auto remembered = seen_.find(key);
    const std::string bundle = remembered == seen_.end() ? std::string() : remembered->second.bundleID;
    // An application the census could not read may still have its icon, so its absence proves
    // nothing.
    if (!walk.unreadBundles.contains(bundle)) away.insert(key);
  }
  if (!away.empty()) {
    const auto running = DodiRerIconOwners::runningOwners();
    for (const auto& key : away) {
      const auto remembered = seen_.find(key);
      if (remembered == seen_.end()) continue;
      const auto owner = running.find(remembered->second.bundleID);
      if (owner != running.end()) gone_[key] = owner->second;
    }
    DodiRerDiag::line("PILE taken away by their apps (an icon left of each stayed): " + shownSorted(away));
  }
  lastEdges_ = std::move(edges);
}

// Builds the verdicts anew instead of adding to them, so keys that are listed again or whose owner
// has quit drop out.
void PileMemory::noteArrowMissing(const std::vector<DodiRerBarItem>& cache) {
  const auto running = DodiRerIconOwners::runningOwners();
  std::set<std::string> listed;
  for (const auto& item : cache) listed.insert(PileKey::of(item));

  std::map<std::string, pid_t> gone;
  for (const auto& [key, item] : seen_) {
    const auto owner = running.find(item.bundleID);
    if (owner == running.end() || listed.contains(key)) continue;
    if (unreadBundles_.contains(item.bundleID)) continue;  // not seen is not gone
    gone[key] = owner->second;
  }
  std::set<std::string> before;
  for (const auto& [key, pid] : gone_) before.insert(key);
  std::set<std::string> after;
  for (const auto& [key, pid] : gone) after.insert(key);
  if (before != after) {
    DodiRerDiag::line("PILE gone (missing with no arrow, taken away by their apps): " +
                      (after.empty() ? std::string("none") : shownSorted(after)));
  }
  // Stored also when the keys did not change: the process ids may have.
  gone_ = std::move(gone);
}

void PileMemory::noteNotFound(const std::string& key) {
  // Counted as taken away by its application while that very process runs.
  const auto remembered = seen_.find(key);
  if (remembered == seen_.end()) return;
  const auto running = DodiRerIconOwners::runningOwners();
  if (const auto owner = running.find(remembered->second.bundleID); owner != running.end()) {
    gone_[key] = owner->second;
  }
}

// Matches by process, not by bundle. If an icon was marked gone under process 501 and its
// application restarts as 640, the mark no longer counts and the icon may be offered again.
std::set<std::string> PileMemory::goneNow(const Owners& running) const {
  std::set<pid_t> live;
  for (const auto& [owner, pid] : running) live.insert(pid);
  std::set<std::string> keys;
  for (const auto& [key, pid] : gone_) {
    if (live.contains(pid)) keys.insert(key);
  }
  return keys;
}
