// The system's overflow (the pile) as the manager remembers and shows it: what each census
// tells about icons pushed into the pile or taken away by their applications, the icons a
// reading newly found, and the small bar of cells under the shielded arrow.

#include "menu-bar/manager/DodiRerManagerController.h"

#include "app/DodiRerDiag.h"
#include "menu-bar/census/BarItemCache.h"
#include "menu-bar/cover/DodiRerCoverController.h"
#include "menu-bar/list/ListMemory.h"
#include "menu-bar/pile/PileBar.h"
#include "menu-bar/pile/PileKey.h"
#include "menu-bar/pile/PileMemory.h"
#include "menu-bar/pile/PileReading.h"
#include "menu-bar/shield/OverflowShield.h"
#include "menu-bar/sweep/DodiRerSweep.h"

#include <algorithm>

namespace {

using Manager = DodiRerManagerController;

}  // namespace

// ----------------------------------------------------------------------------- memory

void DodiRerManagerController::notePileWalk(bool agentAnswered, bool arrowListed,
                                            const std::set<std::string>& unreadBundles) {
  // Icons move under a hide, a sweep, shrunk room or a full-screen app: no baseline then.
  const bool disturbed = collapsed || (sweep && (sweep->isSettling || sweep->isUp)) || roomHeld() ||
                         pileBar_->heldForFullScreen();
  pileMemory_->noteWalk(barCache().items(), pile::PileWalk{agentAnswered, arrowListed, unreadBundles}, disturbed);
}

void DodiRerManagerController::notePileEmptied() {
  const auto quiet = [](const Manager& self) {
    return !self.collapsed && !(self.sweep && (self.sweep->isSettling || self.sweep->isUp)) &&
           !self.pileBar().heldForFullScreen();
  };
  if (!isMac27() || !quiet(*this)) return;
  refreshCacheOffMain(weakly([quiet](Manager& self, std::vector<SlowHost>) {
    // The census may have listed the arrow again, or the bar changed while it walked.
    if (!quiet(self) || self.pileMemory().arrowOpens()) return;
    self.pileMemory().noteArrowMissing(self.barCache().items());
  }));
}

std::vector<DodiRerBarItem> DodiRerManagerController::listNewIcons(std::set<std::string>& known, bool pressedHide) {
  std::vector<std::string> open;
  open.reserve(barCache().items().size());
  for (const auto& item : barCache().items()) open.push_back(PileKey::of(item));
  const auto learnedKeys = ApplePileBar::learned(known, open);
  const std::set<std::string> fresh(learnedKeys.begin(), learnedKeys.end());

  std::vector<BarItem> found;
  for (std::size_t i = 0; i < barCache().items().size(); ++i) {
    if (fresh.contains(open[i])) found.push_back(barCache().items()[i]);
  }
  known.insert(fresh.begin(), fresh.end());

  listMemory_->listFoundIcons(found, pressedHide);
  return found;
}

// ----------------------------------------------------------------------------- the pile bar

std::unique_ptr<PileBar> DodiRerManagerController::makePileBar() {
  // The pile bar lives inside the manager, so it may hold the manager plainly.
  return std::make_unique<PileBar>(PileBar::Needs{
      .mac27 = [] { return isMac27(); },
      .tornDown = [this] { return isTornDown; },
      .hideArmed = [] { return hideArmed(); },
      .collapsed = [this] { return collapsed; },
      .shieldFrame = [this] { return cover ? cover->shield().frame() : std::nullopt; },
      .shieldScreen = [this] { return shieldScreen(*cover); },
      .chevronInPile =
          [this] {
            const auto inPile = ownIconsInPile();
            return std::ranges::any_of(inPile, [](const auto& entry) { return entry.first.isControl; });
          },
      .ownCells = [this] { return ownPileCells(); },
      .cache = [this]() -> const std::vector<BarItem>& { return barCache().items(); },
      .memory = pileMemory_.get(),
      .firstReadOwed = [this] { return !pileReading().readThisRun() && !pileReading().running(); },
      .readPile =
          [this](std::function<void()> then) {
            readApplePile("the small bar is first wanted", false, false, std::move(then));
          },
      .census =
          [this](std::function<void()> done) {
            refreshCacheOffMain([done = std::move(done)](std::vector<SlowHost>) { done(); });
          },
      .openItem =
          [this](const BarItem& item) { openItem(item.bundleID, item.detail, item.identifier, std::nullopt, true); },
      .openPile =
          [this] {
            if (!openApplePileIfClosed()) return;
            armPileClose();
            learnPileSoon();
          },
  });
}

void DodiRerManagerController::hidePileBar(const std::string& why) { pileBar_->hide(why); }

void DodiRerManagerController::pileOpenFoundNothing() {
  if (!pileOpening) return;
  const std::string key = *pileOpening;
  pileOpening.reset();
  pileMemory_->noteNotFound(key);
  DodiRerDiag::line("PILEBAR " + PileKey::shown(key) + " could not be found - off the small bar");
  constexpr const char* why = "an icon could not be found";
  if (pileBar_->place()) {
    pileBar_->apply(why);
  } else {
    hidePileBar(why);
  }
}
