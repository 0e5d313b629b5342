/*
 * Seats an invisible status item directly left of our own icons by guessing a preferred position,
 * reading where the system put it and correcting the guess. A run goes from up through
 * waitForStableOwnIcons to place and read, which loop until the landing fits, is refused or needs
 * a fresh name. A fit hands over to the length search or the far spacers, and finishSettling or
 * refuse reports the end through onSettled. The steps share state_, and since each waits on a
 * timer, raising its generation is what cancels a run.
 */
#include "menu-bar/sweep/DodiRerSweep.h"

#include "app/DodiRerDiag.h"
#include "app/StatusItemPositions.h"
#include "menu-bar/sweep/DodiRerSweepPlan.h"
#include "menu-bar/sweep/DodiRerSweepText.h"
#include "platform/Clock.h"
#include "platform/Defaults.h"
#include "platform/MainQueue.h"
#include "platform/Screen.h"
#include "platform/StatusButton.h"
#include "platform/StatusItem.h"
#include "platform/Value.h"
#include "platform/Window.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

using DodiRerSweepText::frame;
using DodiRerSweepText::number;

// A landing within this distance of the target sets no bound: with the target at 1200, a landing
// at 1197 is ignored and one at 1195 counts as too far left.
constexpr double kFitPt = 4;
constexpr double kStillPt = 0.5;
// The first read has try number 0 and tries 0 to 9 each schedule another, so a run makes at most
// eleven reads, 0.3 s apart, before it refuses.
constexpr int kStillReReads = 9;

void log(const std::string& text) { DodiRerDiag::line(text); }

platform::Defaults& defaults() { return platform::Defaults::standard(); }

// The item is hidden before it gets its name, and its button has neither image nor title, so it
// shows nothing. The live name is used because place and seatFar write the preferred position
// under that same name.
std::unique_ptr<platform::StatusItem> makeSpacer(const std::string& base) {
  auto spacer = platform::StatusBar::system().statusItem(0);
  spacer->setVisible(false);
  spacer->setAutosaveName(StatusItemPositions::liveName(base));
  if (auto* button = spacer->button()) {
    button->setImage(std::nullopt);
    button->setTitle("");
  }
  return spacer;
}

}  // namespace

DodiRerSweep::DodiRerSweep() {
  state_.item = makeSpacer(kSweepBase);
  // The bound is inclusive: suffixes 0 to 10 make eleven spacers. seatFar rebuilds these names
  // from the index, so order and numbering must stay in step.
  for (int index = 0; index <= 10; ++index) state_.farItems.push_back(makeSpacer(kFarBase + std::to_string(index)));
}

DodiRerSweep::~DodiRerSweep() = default;

// A stored pair of finite numbers; anything else was not written by us and counts as absent.
std::optional<std::vector<double>> DodiRerSweep::storedPair(const std::string& key) {
  const auto array = defaults().array(key);
  if (!array || array->size() != 2) return std::nullopt;
  std::vector<double> numbers;
  for (const auto& value : *array) {
    const auto number = value.doubleValue();
    if (!number || !std::isfinite(*number)) return std::nullopt;
    numbers.push_back(*number);
  }
  return numbers;
}


std::optional<platform::Rect> DodiRerSweep::shownFrame(const platform::StatusItem* spacer) {
  if (!spacer || !spacer->isVisible() || !spacer->button() || !spacer->window()) return std::nullopt;
  return spacer->window()->frame();
}

// Tries the window's own screen, then the screen whose frame holds the spacer's left edge, then
// the main screen. A hidden spacer goes straight to the main screen.
std::optional<platform::Screen> DodiRerSweep::spacerScreen() const {
  if (const auto shown = shownFrame(state_.item.get())) {
    if (auto screen = state_.item->window()->screen()) return screen;
    // A spacer of length 0 covers no area: the screen under its edge shows it.
    for (const auto& screen : platform::Screens::all()) {
      // The ranges exclude their upper end, so an edge shared by two displays belongs to one: with
      // screens from 0 to 1440 and from 1440 to 3360, a spacer at 1440 is on the second.
      const platform::Rect& f = screen.frame;
      if (shown->minX() >= f.minX() && shown->minX() < f.maxX() && shown->midY() >= f.minY() && shown->midY() < f.maxY()) {
        return screen;
      }
    }
  }
  return platform::Screens::main();
}

int DodiRerSweep::screenKey() const {
  const auto screen = spacerScreen();
  if (!screen || !std::isfinite(screen->frame.width())) return 0;
  // Clamped before the cast, because converting a double outside the range of int is undefined.
  // Displays of equal width share a key and so share a remembered placement.
  return static_cast<int>(std::trunc(std::clamp(screen->frame.width(), 0.0, 1.0e6)));
}

bool DodiRerSweep::mainHasNotch() const {
  const auto screen = spacerScreen();
  return screen && screen->notchRightEdge.has_value();
}

// The scheduled closures capture `this` plainly; they rely on the weak reference and the
// generation being checked here before they run. A step whose run was replaced or lowered ends
// silently, without onSettled.
void DodiRerSweep::after(double delay, int scheduledGeneration, std::function<void()> work) {
  platform::MainQueue::asyncAfter(
      delay, [weak = platform::WeakRef<DodiRerSweep>(this), scheduledGeneration, work = std::move(work)] {
        const DodiRerSweep* self = weak.get();
        if (!self || self->state_.generation != scheduledGeneration) return;
        work();
      });
}

void DodiRerSweep::up() {
  if (state_.isSettling || state_.isUp) return;
  // Raised before anything else so that steps left from an earlier run can't act on the fresh
  // state. lastGood is kept on purpose: it is the first guess of the new run.
  ++state_.generation;
  state_.lastRunRefused = false;
  state_.farSeatAfterScreenChange = false;
  state_.screensChangedWhileSettling = false;
  state_.renamedThisRun = false;
  state_.staleFitSearched = false;
  state_.farCap.reset();
  state_.leftOf.reset();
  state_.rightOf.reset();
  state_.attempts = 0;
  state_.history.clear();
  state_.isSettling = true;
  // The baseline noteSlotChanges compares with after each attempt.
  state_.slotSnapshot = readSlots();
  log("SWEEP up requested");
  const int run = state_.generation;
  if (closeApplePile()) {
    log("SWEEP Apple's pile was open - closed it first");
    // Closing the pile gets 0.6 s to take effect before our icons are measured.
    after(0.6, run, [this, run] { waitForStableOwnIcons(run, std::nullopt, 0); });
    return;
  }
  waitForStableOwnIcons(run, std::nullopt, 0);
}

// Needs two successive reads that agree within kStillPt, so it takes at least 0.3 s. Reads of
// 1200, 1190 and 1190.3 start the placement at the third. A read without a frame refuses at once
// instead of being retried.
void DodiRerSweep::waitForStableOwnIcons(int run, std::optional<double> previous, int tries) {
  const auto x = ownMinX();
  if (!x) return refuse("SWEEP refused  our own icons have no frame");
  if (previous && std::abs(*previous - *x) <= kStillPt) return place(startPlacement(state_.lastGood, *x), *x, run);
  if (tries <= kStillReReads) {
    after(0.3, run, [this, run, x, tries] { waitForStableOwnIcons(run, x, tries + 1); });
    return;
  }
  refuse("SWEEP refused  our own icons kept moving");
}

double DodiRerSweep::startPlacement(std::optional<double> good, double target) const {
  return DodiRerSweepPlan::start(good, storedPair(kFoundPrefix + std::to_string(screenKey())), target);
}

void DodiRerSweep::remember(double placement, double target) {
  if (!std::isfinite(placement) || !std::isfinite(target)) return;
  // The target comes first and the placement second; startPlacement hands the pair to the plan in
  // this order.
  defaults().set(kFoundPrefix + std::to_string(screenKey()), platform::ValueArray{target, placement});
}

// Hiding and showing the item again is what makes the system seat it anew. The attempt count goes
// on through a rename, so it covers the whole run.
void DodiRerSweep::place(double placement, double target, int run) {
  ++state_.attempts;
  state_.item->setLength(0);
  state_.item->setVisible(false);
  // A placement that is not finite is not stored; the spacer is still shown and read at whatever
  // position its name already had.
  if (std::isfinite(placement)) {
    const std::string key = StatusItemPositions::preferredPositionKey(StatusItemPositions::liveName(kSweepBase));
    defaults().set(key, placement);
  }
  // The system seats a newly shown item by its preferred position.
  state_.item->setVisible(true);
  // The bar gets 0.35 s to lay itself out before the landing is read.
  after(0.35, run, [this, placement, target, run] { read(placement, target, run); });
}

void DodiRerSweep::read(double placement, double target, int run) {
  // Our icons may have shifted when the spacer came in, so the target is measured again; the old
  // one stands if they have no frame.
  if (const auto x = ownMinX()) target = *x;
  const auto spacer = shownFrame(state_.item.get());
  const std::optional<double> landed = spacer ? std::optional(spacer->maxX()) : std::nullopt;
  log("SWEEP attempt " + std::to_string(state_.attempts) + " placement " + number(placement) + " landed " +
      frame(spacer) + " target " + number(target));
  noteSlotChanges();
  shieldChevron();
  barMoved();
  const auto ownSlots = floorSlots(readSlots(), ownItemsShowing());
  // Decided from the history and bounds of the earlier attempts; this landing is added to them
  // only afterwards.
  const auto step = DodiRerSweepPlan::next(placement, landed, target, state_.history, state_.attempts,
                                           !state_.renamedThisRun, ownSlots, state_.leftOf, state_.rightOf);
  if (landed) {
    state_.history.push_back(*landed);
    // A larger placement lies further left, so the bounds close in from both sides. If 300 and 260
    // land left of the target and 200 lands right of it, leftOf is 260 and rightOf 200, and the
    // answer lies between.
    if (target - *landed > kFitPt) state_.leftOf = std::min(state_.leftOf.value_or(placement), placement);
    if (*landed - target > kFitPt) state_.rightOf = std::max(state_.rightOf.value_or(placement), placement);
  }

  using Kind = DodiRerSweepPlan::Step::Kind;
  switch (step.kind) {
    case Kind::tryAt:
      return place(step.placement, target, run);
    case Kind::fits: {
      state_.lastGood = step.placement;
      remember(step.placement, target);
      const auto arrow = chevronFrame();
      // Without an arrow there is nothing to widen against, so the spacer is pushed out; with one,
      // takeWidth gets the arrow's frame.
      if (!arrow) return pushOut(target, run);
      return takeWidth(*arrow, step.placement, target, run, std::nullopt);
    }
    case Kind::refused:
      return refuse("SWEEP refused  " + step.reason);
    case Kind::againstArrow:
      log("SWEEP nothing to sweep  spacer against Apple's arrow " + number(target - landed.value_or(0)) +
          " pt from our icons");
      state_.lastGood = step.placement;
      remember(step.placement, target);
      // The sweep counts as up with its spacer still at length 0, because the far spacers may have
      // work on other displays. farUp ends the settling.
      state_.isUp = true;
      shieldChevron();
      return farUp(run, nullptr);
    case Kind::rename: {
      // Tells later plans that this run has used its rename. The history and both bounds describe
      // how the old name was seated and would mislead the search under the new one.
      state_.renamedThisRun = true;
      state_.history.clear();
      state_.leftOf.reset();
      state_.rightOf.reset();
      state_.item->setVisible(false);
      const std::string fresh = StatusItemPositions::renewName(kSweepBase);
      state_.item->setAutosaveName(fresh);
      log("SWEEP renamed " + fresh + " - macOS held the old name's slot");
      // The screen's memory decides, not the last fit: that fit was for the old name.
      return place(startPlacement(std::nullopt, target), target, run);
    }
  }
}

std::map<std::string, double> DodiRerSweep::readSlots() {
  std::map<std::string, double> slots;
  for (const auto& seed : StatusItemPositions::seeds) {
    const std::string base(seed.autosave);
    const auto key = StatusItemPositions::preferredPositionKey(StatusItemPositions::liveName(base));
    const auto value = defaults().object(key);
    const auto position = value ? value->doubleValue() : std::nullopt;
    if (position && std::isfinite(*position)) slots[base] = *position;
  }
  return slots;
}

std::vector<double> DodiRerSweep::floorSlots(const std::map<std::string, double>& slots,
                                             const std::set<std::string>& showing) {
  std::vector<double> out;
  for (const auto& [name, position] : slots) {
    if (showing.empty() || showing.contains(name)) out.push_back(position);
  }
  return out;
}

void DodiRerSweep::noteSlotChanges() {
  auto now = readSlots();
  if (now == state_.slotSnapshot) return;
  // Keys from both maps, so a slot that appeared or vanished is reported too, with "none" on the
  // side where it is missing.
  std::set<std::string> keys;
  for (const auto& [key, value] : state_.slotSnapshot) keys.insert(key);
  for (const auto& [key, value] : now) keys.insert(key);
  const auto text = [](const std::map<std::string, double>& slots, const std::string& key) {
    const auto found = slots.find(key);
    return found == slots.end() ? std::string("none") : number(found->second);
  };
  std::string changes;
  for (const auto& key : keys) {
    const auto before = state_.slotSnapshot.find(key);
    const auto after = now.find(key);
    const bool same = before != state_.slotSnapshot.end() && after != now.end() && before->second == after->second;
    if (same) continue;
    if (!changes.empty()) changes += ", ";
    changes += key + " " + text(state_.slotSnapshot, key) + " -> " + text(now, key);
  }
  log("SWEEP own slot changed: " + changes);
  // The new slots become the baseline, so each change is logged once.
  state_.slotSnapshot = std::move(now);
}

void DodiRerSweep::down(const std::string& reason) {
  ++state_.generation;
  // Read before the flags are cleared, as it decides whether the lowering is logged. lastGood and
  // lastRunRefused stay as they are, and onSettled is not called.
  const bool wasActive = state_.isSettling || state_.isUp;
  state_.isSettling = false;
  state_.isUp = false;
  state_.farCap.reset();
  state_.farSeatAfterScreenChange = false;
  state_.screensChangedWhileSettling = false;
  if (state_.item) {
    if (state_.item->isVisible()) state_.item->setVisible(false);
    state_.item->setLength(0);
  }
  farDown();
  if (wasActive) log("SWEEP down  reason " + reason);
}

void DodiRerSweep::refuse(const std::string& text) {
  log(text);
  down("refused");
  // Set after down and before onSettled, so the listener already sees the refusal.
  state_.lastRunRefused = true;
  onSettled();
}

void DodiRerSweep::finishSettling() {
  shieldChevron();
  // Cleared before onSettled so that the listener may start a new run. It may also lower the
  // sweep, which is why isUp is tested only afterwards.
  state_.isSettling = false;
  onSettled();
  if (state_.screensChangedWhileSettling && state_.isUp) {
    state_.screensChangedWhileSettling = false;
    after(0.3, state_.generation, [this] { screensChanged(); });
  }
}

void DodiRerSweep::screensChanged() {
  if (!state_.isUp) return;
  state_.screensChangedAt = platform::Clock::now();
  const std::string others = std::to_string(otherScreens().size());
  if (state_.isSettling) {
    // Two flags with different readers: this one lets checkFar search again if spacers land wrong,
    // the next makes finishSettling repeat this call.
    state_.farSeatAfterScreenChange = true;
    state_.screensChangedWhileSettling = true;
    log("SWEEP screens changed while settling  " + others +
        " other screen(s) - far spacers seated again when it settles");
    return;
  }
  // Blocks up() while the far spacers are looked at; finishSettling clears it.
  state_.isSettling = true;
  state_.farSeatAfterScreenChange = true;
  log("SWEEP screens changed  " + others + " other screen(s)");
  farKeptOrSeated(2);
}
