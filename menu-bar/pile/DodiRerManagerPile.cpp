// The system's overflow (the pile) as the manager remembers and shows it: what each census
// tells about icons pushed into the pile or taken away by their applications, the icons a
// reading newly found, and the small bar of cells under the shielded arrow.

#include "menu-bar/manager/DodiRerManagerController.h"

#include "app/DodiRerDiag.h"
#include "menu-bar/census/BarItemNameOrder.h"
#include "menu-bar/census/DodiRerBarGeometry.h"
#include "menu-bar/census/DodiRerIconOwners.h"
#include "menu-bar/cover/DodiRerCoverController.h"
#include "menu-bar/pile/ApplePileBarController.h"
#include "menu-bar/pile/ApplePileLogic.h"
#include "menu-bar/pile/PileKey.h"
#include "menu-bar/shield/OverflowShield.h"
#include "menu-bar/sweep/DodiRerSweep.h"
#include "platform/Clock.h"

#include <algorithm>
#include <cmath>

namespace {

using Manager = DodiRerManagerController;

// An item that stands somewhere a census can see it: at least 1 pt wide, not left of x = 0.
bool standsOnScreen(const DodiRerBarItem& item) {
  return item.frame.width() >= 1 && item.frame.minX() >= 0;
}

std::string joined(const std::vector<std::string>& parts) {
  std::string text;
  for (const auto& part : parts) text += (text.empty() ? "" : ", ") + part;
  return text;
}

// Pile keys for the log: "/" for the separator, in ascending order.
std::string shownSorted(const std::set<std::string>& keys) {
  std::vector<std::string> shown;
  for (const auto& key : keys) shown.push_back(PileKey::shown(key));
  std::ranges::sort(shown);
  return joined(shown);
}

// The fraction dropped; what cannot be a whole number reads as 0.
std::string whole(double value) {
  if (!std::isfinite(value)) return "0";
  constexpr double kLimit = 9.0e15;
  return std::to_string(static_cast<long long>(std::clamp(std::trunc(value), -kLimit, kLimit)));
}

// The screen whose frame holds the arrow's middle, among screens with a display number.
std::optional<platform::Screen> screenUnderArrow(const platform::Rect& arrow) {
  const auto screens = platform::Screens::all();
  if (screens.empty()) return std::nullopt;
  const double firstMaxY = screens.front().frame.maxY();
  for (const auto& screen : screens) {
    if (!screen.number) continue;
    const platform::Rect& frame = screen.frame;
    const double top = firstMaxY - frame.maxY();
    const bool holdsX = frame.minX() <= arrow.midX() && arrow.midX() < frame.maxX();
    const bool holdsY = top <= arrow.midY() && arrow.midY() < top + frame.height();
    if (holdsX && holdsY) return screen;
  }
  return std::nullopt;
}

double barBottomY(const platform::Screen& screen) {
  return ApplePileLogic::barBottomY(screen, DodiRerCoverController::barHeightPt(screen));
}

}  // namespace

// ----------------------------------------------------------------------------- memory

void DodiRerManagerController::notePileWalk(bool agentAnswered, bool arrowListed,
                                            const std::set<std::string>& unreadBundles) {
  lastPileWalk_ = PileWalk{agentAnswered, arrowListed, unreadBundles};
  for (const auto& item : cache) {
    if (standsOnScreen(item)) pileSeen.insert_or_assign(PileKey::of(item), item);
  }
  // Without the agent's answer nothing can be concluded about the pile.
  if (!agentAnswered) return;
  pileArrowOpens = arrowListed;
  pileUnreadBundles = unreadBundles;
  for (const auto& item : cache) pileGone.erase(PileKey::of(item));

  // Icons move under a hide, a sweep, shrunk room or a full-screen app: no baseline then.
  const bool disturbed = collapsed || (sweep && (sweep->isSettling || sweep->isUp)) || roomHeld() ||
                         pileHeldForFullScreen;
  if (disturbed) {
    pileLastEdges.clear();
    return;
  }

  std::map<std::string, double> edges;
  for (const auto& item : cache) {
    if (!standsOnScreen(item)) continue;
    const std::string key = PileKey::of(item);
    const auto [at, inserted] = edges.try_emplace(key, item.frame.minX());
    if (!inserted) at->second = std::min(at->second, item.frame.minX());
  }

  std::set<std::string> away;
  for (const auto& key : ApplePileBar::takenAway(pileLastEdges, edges)) {
    const auto remembered = pileSeen.find(key);
    const std::string bundle = remembered == pileSeen.end() ? std::string() : remembered->second.bundleID;
    if (!unreadBundles.contains(bundle)) away.insert(key);
  }
  if (!away.empty()) {
    const auto running = DodiRerIconOwners::runningOwners();
    for (const auto& key : away) {
      const auto remembered = pileSeen.find(key);
      if (remembered == pileSeen.end()) continue;
      const auto owner = running.find(remembered->second.bundleID);
      if (owner != running.end()) pileGone[key] = owner->second;
    }
    DodiRerDiag::line("PILE taken away by their apps (an icon left of each stayed): " + shownSorted(away));
  }
  pileLastEdges = std::move(edges);
}

void DodiRerManagerController::notePileEmptied() {
  const auto quiet = [](const Manager& self) {
    return !self.collapsed && !(self.sweep && (self.sweep->isSettling || self.sweep->isUp)) &&
           !self.pileHeldForFullScreen;
  };
  if (!isMac27() || !quiet(*this)) return;
  refreshCacheOffMain(weakly([quiet](Manager& self, std::vector<SlowHost>) {
    // The census may have listed the arrow again, or the bar changed while it walked.
    if (!quiet(self) || self.pileArrowOpens) return;
    const auto running = DodiRerIconOwners::runningOwners();
    std::set<std::string> listed;
    for (const auto& item : self.cache) listed.insert(PileKey::of(item));

    std::map<std::string, pid_t> gone;
    for (const auto& [key, item] : self.pileSeen) {
      const auto owner = running.find(item.bundleID);
      if (owner == running.end() || listed.contains(key)) continue;
      if (self.pileUnreadBundles.contains(item.bundleID)) continue;  // not seen is not gone
      gone[key] = owner->second;
    }
    std::set<std::string> before;
    for (const auto& [key, pid] : self.pileGone) before.insert(key);
    std::set<std::string> after;
    for (const auto& [key, pid] : gone) after.insert(key);
    if (before != after) {
      DodiRerDiag::line("PILE gone (missing with no arrow, taken away by their apps): " +
                        (after.empty() ? std::string("none") : shownSorted(after)));
    }
    // Stored also when the keys did not change: the process ids may have.
    self.pileGone = std::move(gone);
  }));
}

std::set<std::string> DodiRerManagerController::pileGoneNow(const std::map<std::string, pid_t>& running) const {
  std::set<pid_t> live;
  for (const auto& [owner, pid] : running) live.insert(pid);
  std::set<std::string> keys;
  for (const auto& [key, pid] : pileGone) {
    if (live.contains(pid)) keys.insert(key);
  }
  return keys;
}

std::vector<DodiRerBarItem> DodiRerManagerController::listNewIcons(std::set<std::string>& known, bool pressedHide) {
  std::vector<std::string> open;
  open.reserve(cache.size());
  for (const auto& item : cache) open.push_back(PileKey::of(item));
  const auto learnedKeys = ApplePileBar::learned(known, open);
  const std::set<std::string> fresh(learnedKeys.begin(), learnedKeys.end());

  std::vector<BarItem> found;
  for (std::size_t i = 0; i < cache.size(); ++i) {
    if (fresh.contains(open[i])) found.push_back(cache[i]);
  }
  known.insert(fresh.begin(), fresh.end());

  for (const auto& item : found) {
    if (isExcluded(item.key, item.identifier)) continue;
    // A pressed Hide brings back what the user took off the list.
    if (!pressedHide && listRemoved.contains(item.key)) continue;
    members.insert(item.key);
    listRemoved.erase(item.key);
  }
  persistMembers();
  rememberMemberLooks();
  return found;
}

// ----------------------------------------------------------------------------- the pile bar

std::optional<DodiRerManagerController::PileBarPlace> DodiRerManagerController::pileBarPlace() {
  if (!isMac27() || isTornDown || !cover || !cover->shield().frame()) return std::nullopt;
  const platform::Rect arrow = *cover->shield().frame();

  std::optional<platform::Screen> screen = screenUnderArrow(arrow);
  if (!screen) screen = shieldScreen(*cover);
  if (!screen) return std::nullopt;

  const auto inPile = ownIconsInPile();
  const bool chevronInPile = std::ranges::any_of(inPile, [](const auto& entry) { return entry.first.isControl; });
  if (!chevronInPile && (hideArmed() || collapsed)) return std::nullopt;
  if (DodiRerBarGeometry::screenIsLocked()) return std::nullopt;
  if (screen->number && DodiRerCoverController::fullScreenWindowFills(*screen->number)) {
    pileHeldForFullScreen = true;
    return std::nullopt;
  }
  return PileBarPlace{arrow, *screen};
}

std::optional<platform::Screen> DodiRerManagerController::shieldScreen(const DodiRerCoverController& cover) const {
  if (cover.tight) return cover.tight->inputs.screen;
  if (!collapsed && revealShieldAwayBar) return revealShieldAwayBar;
  const auto screens = platform::Screens::all();
  if (screens.empty()) return std::nullopt;
  return screens.front();
}

void DodiRerManagerController::refreshPileBar(const std::string& why, bool walk) {
  if (!pileBarPlace()) {
    hidePileBar(why);
    return;
  }
  if (!walk) {
    applyPileBar(why);
    return;
  }
  // The census already walking applies the bar when it ends.
  if (pileWalkInFlight) return;
  pileWalkInFlight = true;
  refreshCacheOffMain(weakly([why](Manager& self, std::vector<SlowHost>) {
    self.pileWalkInFlight = false;
    self.pileWalkedAt = platform::Clock::now();
    self.applyPileBar(why);
  }));
}

void DodiRerManagerController::applyPileBar(const std::string& why) {
  const auto place = pileBarPlace();
  if (!place) {
    hidePileBar(why);
    return;
  }
  const auto noteLine = [this](const std::string& line) {
    if (line == lastPileBarLine) return;
    lastPileBarLine = line;
    DodiRerDiag::line(line);
  };
  const platform::Rect& arrow = place->rect;
  const platform::Screen& screen = place->screen;

  if (collapsed) {
    // Only while our chevron sits in the pile: our own icons, under the hide.
    auto own = ownPileCells();
    if (own.empty()) {
      hidePileBar(why);
      return;
    }
    std::vector<std::string> keys;
    std::vector<HiddenIconStripView::Cell> cells;
    for (auto& [key, cell] : own) {
      keys.push_back(key);
      cells.push_back(std::move(cell));
    }
    if (!pileBar) pileBar = std::make_unique<ApplePileBarController>();
    noteLine("PILEBAR (" + why + ") under the hide: " + joined(keys));
    pileBar->show(std::move(cells), std::move(keys), arrow.midX(), barBottomY(screen), screen);
    return;
  }

  const auto running = DodiRerIconOwners::runningOwners();
  std::map<std::string, BarItem> collected;
  std::vector<std::string> stacked;
  if (!pileArrowOpens) {
    // Without an arrow that opens, what stands on the arrow's place is what the pile hides.
    for (const auto& item : cache) {
      if (!(item.frame.maxX() > arrow.minX() && arrow.maxX() > item.frame.minX())) continue;
      const std::string key = PileKey::of(item);
      stacked.push_back(key);
      collected.try_emplace(key, item);
    }
  }
  std::vector<std::string> remembered;
  for (const auto& [key, item] : pileSeen) {
    if (!running.contains(item.bundleID)) continue;
    remembered.push_back(key);
    collected.try_emplace(key, item);
  }
  std::set<std::string> read;
  for (const auto& item : cache) read.insert(PileKey::of(item));
  std::vector<BarItem> items;
  std::vector<std::string> order = ApplePileBar::pileIdentities(stacked, remembered, read, pileGoneNow(running));
  for (const auto& key : order) {
    const auto found = collected.find(key);
    if (found != collected.end()) items.push_back(found->second);
  }
  sortByDisplayName(items);

  std::vector<std::string> names;
  for (const auto& item : items) names.push_back(item.displayName);
  noteLine("PILEBAR (" + why + ") Apple's arrow " + whole(arrow.minX()) + ".." + whole(arrow.maxX()) + " on a " +
           whole(screen.frame.width()) + " pt screen: " +
           (names.empty() ? std::string("nothing remembered is missing from the bar") : joined(names)) +
           (pileArrowOpens ? " + the button to Apple's pile" : ""));

  auto own = ownPileCells();
  if (items.empty() && own.empty() && !pileArrowOpens) {
    hidePileBar("nothing remembered is missing from the bar");
    return;
  }
  if (pileArrowOpens && !pileReadThisRun && !pileReadRunning) {
    // The memory knows little before the first reading; the bar shows once it ends.
    readApplePile("the small bar is first wanted", false, false, weakly([](Manager& self) {
                    self.refreshPileBar("Apple's pile was read", true);
                  }));
    return;
  }

  if (!pileBar) pileBar = std::make_unique<ApplePileBarController>();
  std::vector<std::string> keys;
  for (const auto& item : items) keys.push_back(PileKey::of(item));
  std::vector<HiddenIconStripView::Cell> cells = pileCells(items);
  for (auto& [key, cell] : own) {
    keys.push_back(key);
    cells.push_back(std::move(cell));
  }
  if (pileArrowOpens) {
    keys.emplace_back("more");
    cells.push_back(pileMoreCell());
  }
  pileBar->show(std::move(cells), std::move(keys), arrow.midX(), barBottomY(screen), screen);
}

std::vector<HiddenIconStripView::Cell> DodiRerManagerController::pileCells(const std::vector<BarItem>& items) {
  pileCellItems = items;
  std::vector<HiddenIconStripView::Cell> cells;
  cells.reserve(items.size());
  for (const auto& item : items) {
    auto click = weakly([item](Manager& self) {
      if (!self.pileBarPlace()) return;
      DodiRerDiag::eventLine("PILEBAR opened " + item.displayName);
      self.openItem(item.bundleID, item.detail, item.identifier, std::nullopt, true);
    });
    cells.push_back(HiddenIconStripView::Cell{item.rowIcon, item.displayName, std::move(click)});
  }
  return cells;
}

HiddenIconStripView::Cell DodiRerManagerController::pileMoreCell() {
  auto click = weakly([](Manager& self) {
    if (!self.pileBarPlace()) return;
    DodiRerDiag::eventLine("PILEBAR opened Apple's pile");
    if (!self.openApplePileIfClosed()) return;
    self.armPileClose();
    self.learnPileSoon();
  });
  return HiddenIconStripView::Cell{BarRowIcon::symbol("chevron.left.2"), "More Hidden Icons", std::move(click)};
}

void DodiRerManagerController::pileOpenFoundNothing() {
  if (!pileOpening) return;
  const std::string key = *pileOpening;
  pileOpening.reset();
  // Counted as taken away by its application while that very process runs.
  if (const auto remembered = pileSeen.find(key); remembered != pileSeen.end()) {
    const auto running = DodiRerIconOwners::runningOwners();
    if (const auto owner = running.find(remembered->second.bundleID); owner != running.end()) {
      pileGone[key] = owner->second;
    }
  }
  DodiRerDiag::line("PILEBAR " + PileKey::shown(key) + " could not be found - off the small bar");
  constexpr const char* why = "an icon could not be found";
  if (pileBarPlace()) {
    applyPileBar(why);
  } else {
    hidePileBar(why);
  }
}
