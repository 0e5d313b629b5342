/*
 * Finds icons of ours that lie in the system's overflow pile, are cut off from the rest or stand
 * out of the remembered order, and moves them back one at a time. check is called by a repeating
 * timer and by delayed callbacks, and starts a run only when two checks agree. A run goes from
 * next to checkLanding, which repeats until the search is content, back to next for the following
 * icon, and ends in finished; startFirstArrange enters the same chain at next. The waits in
 * between are main-queue callbacks, and running_ keeps check out meanwhile.
 */
#include "launch/own-icons/OwnIconRehome.h"

#include "app/DodiRerDiag.h"
#include "app/StatusItemPositions.h"
#include "launch/own-icons/OwnIconLayoutLogic.h"
#include "launch/own-icons/OwnIconLayoutMemory.h"
#include "launch/own-icons/OwnIconRehomeLogic.h"
#include "menu-bar/census/DodiRerBarGeometry.h"
#include "menu-bar/manager/DodiRerManagerController.h"
#include "menu-bar/manager/HideReveal.h"
#include "menu-bar/own-icons/OwnIconArrangement.h"
#include "menu-bar/pile/DodiRerAppleOverflow.h"
#include "menu-bar/sweep/DodiRerSweep.h"
#include "menu-bar/sweep/SweepDriver.h"
#include "platform/Accessibility.h"
#include "platform/Clock.h"
#include "platform/Defaults.h"
#include "platform/MainQueue.h"
#include "platform/Screen.h"
#include "platform/StatusButton.h"
#include "platform/StatusItem.h"
#include "platform/Timer.h"
#include "platform/Window.h"
#include "platform/Workspace.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace {

using OwnIconRehomeLogic::kControlID;

constexpr platform::TimeInterval kWatchInterval = 5.0;
constexpr platform::TimeInterval kConfirmDelay = 2.0;
// checkLanding judges the frames it finds after this wait, so it has to be long enough for the
// system to seat an item that was just shown.
constexpr platform::TimeInterval kLandingDelay = 0.35;
constexpr platform::TimeInterval kScreenChangeQuiet = 15.0;
constexpr platform::TimeInterval kForeignMessagingTimeout = 0.3;
constexpr platform::TimeInterval kForeignCacheMaxAge = 5.0;
constexpr int kMostRuns = 5;

using OwnIconLayoutLogic::kFullLayoutKey;
using OwnIconLayoutLogic::kKeptCutOffKey;
constexpr const char* kOrderKey = OwnIconLayoutLogic::kOwnIconOrderKey;
constexpr const char* kFirstArrangePendingKey = "Tarnfold.firstArrangePending";

platform::Defaults& defaults() { return platform::Defaults::standard(); }

// A stored list of strings; anything else reads as empty.
std::vector<std::string> storedStrings(const char* key) { return OwnIconLayoutLogic::stringList(defaults().object(key)); }

std::string generationKey(const std::string& id) { return std::string(StatusItemPositions::kGenerationPrefix) + id; }

// The span of the system's overflow arrow on the bar, when it has one.
std::optional<OwnIconRehomePlan::Span> arrowSpan() {
  const auto frame = DodiRerBarGeometry::dodiRerAgentGeometry().overflowFrame;
  // A frame without width counts as no arrow.
  if (!frame || !(frame->width() > 0)) return std::nullopt;
  return OwnIconRehomePlan::Span{frame->minX(), frame->maxX()};
}

// Our icons shown in the open pile's row below the bar: their x says nothing about the bar.
std::set<std::string> inOpenPile(const std::vector<OwnStatusItem>& items) {
  std::set<std::string> ids;
  const std::vector<platform::Screen> screens = platform::Screens::all();
  if (screens.empty()) return ids;
  for (const OwnStatusItem& own : items) {
    platform::StatusButton* button = own.item ? own.item->button() : nullptr;
    platform::Window* window = button ? button->window() : nullptr;
    if (!window || !(window->frame().width() > 0)) continue;
    if (OwnIconRehomeLogic::belowTheBar(window->frame(), screens.front().frame, screens.front().barHeight)) {
      ids.insert(own.id);
    }
  }
  // An icon still moving also sits off the row; only an open pile holds ours there. Asked only then.
  if (ids.empty()) return ids;
  const auto agent = DodiRerAppleOverflow::agentPID();
  const auto control = agent ? DodiRerAppleOverflow::control(*agent) : std::nullopt;
  // A control that cannot be read counts as closed, so an icon is not called piled by its position
  // alone.
  if (!control || !control->expanded) ids.clear();
  return ids;
}

// The button is held weakly across the delays. Null means it has gone, or has no item, and the
// callers then leave out the write.
platform::StatusItem* itemOf(const platform::WeakRef<platform::StatusButton>& button) {
  platform::StatusButton* live = button.get();
  return live ? live->statusItem() : nullptr;
}

// Moves an item under the name it already has; next is the one that renews the name. The position
// is written while the item is hidden, because showing it is what seats it. A negative placement
// is stored as 0.
void writePlacement(platform::StatusItem& item, const std::string& id, double placement) {
  item.setVisible(false);
  defaults().set(StatusItemPositions::preferredPositionKey(StatusItemPositions::liveName(id)),
                 placement > 0 ? placement : 0.0);
  item.setVisible(true);
}

// A callback that runs `body` on the re-home while it lives.
template <class Body>
auto weakly(OwnIconRehome& rehome, Body body) {
  // Once the re-home is destroyed the callback does nothing. The lambda is not mutable, so what
  // `body` captured is const, and checkLanding gets copies of the captured queue and anchors.
  return [weak = platform::WeakRef<OwnIconRehome>(&rehome), body](auto&&... args) {
    if (auto* self = weak.get()) body(*self, std::forward<decltype(args)>(args)...);
  };
}

}  // namespace

// The time of construction stands for the launch, both in the quiet window and in the decision
// about kept cut-offs.
OwnIconRehome::OwnIconRehome(Needs needs) : needs_(std::move(needs)), launchedAt_(platform::Clock::now()) {}

OwnIconRehome::~OwnIconRehome() = default;

// Ends the repeating checks only; a delayed check or landing that is already queued still runs
// while the object lives.
void OwnIconRehome::stopWatch() {
  if (watchTimer_) watchTimer_->invalidate();
}

// Requests made while one is waiting are dropped, together with their own delay and `readChevron`:
// after a request for 2 s, one for 0.5 s changes nothing. The flag is cleared before check runs,
// so that check may lead to a new request.
void OwnIconRehome::scheduleCheck(platform::TimeInterval after, bool readChevron) {
  if (!DodiRerManagerController::isMac27() || checkPending_) return;
  checkPending_ = true;
  startWatch();
  platform::MainQueue::asyncAfter(after, weakly(*this, [readChevron](OwnIconRehome& self) {
                                    self.checkPending_ = false;
                                    self.check(readChevron);
                                  }));
}

// The presence of firstTarget_ marks the whole run as a first arrangement until finished resets
// it. Its value is the place to aim at while no icon has landed yet, since the run begins without
// anchors. lastPlaced_ is cleared so that the first icon does not start from an earlier run's
// placement. runs_ is not raised, so this run does not count against the limit in check.
void OwnIconRehome::startFirstArrange(double target, std::vector<OwnStatusItem> queue,
                                      DodiRerManagerController& manager) {
  firstTarget_ = target;
  lastPlaced_.reset();
  running_ = true;
  manager.ownIconArrangement().rehomeRunStarts();
  next(std::move(queue), {});
}

// Only sets a flag, which the next checkLanding reads to end the run. It stays unset without a
// run, or the next run would stop at its first landing.
void OwnIconRehome::screensChanged() {
  if (running_) abandoned_ = true;
}

void OwnIconRehome::startWatch() {
  if (!DodiRerManagerController::isMac27()) return;
  // Repeated calls keep the one timer, while the request watch is asked for each time.
  if (!watchTimer_) {
    watchTimer_ = platform::Timer::scheduled(kWatchInterval, true,
                                             weakly(*this, [](OwnIconRehome& self, platform::Timer&) { self.check(false); }));
  }
  needs_.startRequestWatch();
}

// Looks the item up in the current list instead of keeping pointers, as items can be switched off
// during a run. Null when the id is no longer there.
platform::StatusItem* OwnIconRehome::liveItem(const std::string& id) const {
  for (const OwnStatusItem& own : needs_.ownStatusItems()) {
    if (own.id == id) return own.item;
  }
  return nullptr;
}

void OwnIconRehome::check(bool readChevron) {
  // 1. Not now.
  if (!DodiRerManagerController::isMac27() || running_ || runs_ > kMostRuns || needs_.testDragsRunning()) return;
  DodiRerManagerController* manager = needs_.manager();
  if (!manager) return;
  const DodiRerSweep* spacer = manager->sweepDriver().spacer();
  if (spacer && spacer->isSettling()) return;
  // The returns up to here leave stackSeen_ alone, so a sighting from before the pause can still
  // be confirmed after it. The returns for changed screens below clear it and ask for two new
  // sightings.
  if (manager->roomHeld() || DodiRerDiag::testSkips("norehome")) return;

  // 2. The screens just changed: whatever sits where now is not settled.
  const platform::Date now = platform::Clock::now();
  if (now - needs_.lastRealScreenChange() < kScreenChangeQuiet) {
    stackSeen_.clear();
    return;
  }

  // 3–5. Our icons must all stand on the main display's bar.
  const std::vector<OwnStatusItem> items = needs_.ownStatusItems();
  std::vector<platform::Rect> windowFrames;
  for (const OwnStatusItem& own : items) {
    platform::StatusButton* button = own.item ? own.item->button() : nullptr;
    platform::Window* window = button ? button->window() : nullptr;
    if (window) windowFrames.push_back(window->frame());
  }
  std::vector<platform::Rect> screenFrames;
  for (const platform::Screen& screen : platform::Screens::all()) screenFrames.push_back(screen.frame);
  // The indices follow the order of Screens::all, and index 0 is taken as the main display. An
  // empty set, with no window found on a screen, lets the check go on.
  const std::set<std::size_t> screens = OwnIconRehomeLogic::screenIndices(windowFrames, screenFrames);
  if (screens.size() > 1) {
    stackSeen_.clear();
    needs_.layoutMemory.forgetOrderSeen();
    // Logged once per spell: the flag is reset when a later check no longer finds the icons
    // spread, so the 5 s watch does not repeat the line.
    if (!splitLogged_) {
      splitLogged_ = true;
      DodiRerDiag::line("REHOME watch: our icons are on " + std::to_string(screens.size()) +
                        " bars at once (moving between screens) - nothing read");
    }
    return;
  }
  splitLogged_ = false;
  if (screens.size() == 1 && *screens.begin() != 0) {
    stackSeen_.clear();
    needs_.layoutMemory.forgetOrderSeen();
    if (!awayLogged_) {
      awayLogged_ = true;
      DodiRerDiag::line("REHOME watch: our icons are on screen " + std::to_string(*screens.begin()) +
                        "'s bar, not the main one - nothing read");
    }
    return;
  }
  awayLogged_ = false;

  // 6. A first arrange or a tidy takes precedence.
  const std::vector<OwnIconRehomePlan::Icon> icons = needs_.icons(items);
  // The same reading of `icons` serves this call and the steps below, so they all judge the same
  // positions. When the answer is true, those positions may be about to change and the check ends.
  if (needs_.firstArrangeOrTidy(items, icons, *manager)) return;

  // 7–10. Piled and cut-off icons.
  std::set<std::string> stacked = OwnIconRehomePlan::stacked(icons, readChevron ? arrowSpan() : std::nullopt);
  stacked.merge(inOpenPile(items));
  const std::vector<std::string> stored = storedStrings(kFullLayoutKey);
  std::vector<std::string> usable = stored;
  const bool hasForeignEntry = std::any_of(stored.begin(), stored.end(),
                                           [](const std::string& entry) { return entry.starts_with("app:"); });
  // Only entries beginning with "app:" need to be compared with what is on the bar and running.
  // Without such an entry the stored layout is used as it is, and neither the cached keys nor the
  // running applications are asked for. Without cached keys the set of running applications stays
  // empty.
  if (hasForeignEntry) {
    const auto cachedKeys = manager->ownIconArrangement().mainBarForeignKeysCached();
    std::set<std::string> running;
    if (cachedKeys) {
      for (const auto& app : platform::Workspace::runningApplications()) {
        if (app.bundleIdentifier) running.insert(*app.bundleIdentifier);
      }
    }
    usable = OwnIconRehomeLogic::usableLayout(stored, cachedKeys, running);
  }
  std::set<std::string> split = OwnIconRehomePlan::split(icons, stacked, usable);

  // 11. A cut-off the user made is kept.
  if (stacked.empty()) {
    // Done only while nothing is piled. With a piled icon the kept list is neither read nor
    // changed, and the split goes into the targets as found.
    const OwnIconRehomeLogic::Moments moments{now, manager->hideReveal().userRevealedAt(), needs_.lastRealScreenChange(),
                                              launchedAt_};
    const std::vector<std::string> keptList = storedStrings(kKeptCutOffKey);
    const std::set<std::string> kept(keptList.begin(), keptList.end());
    const bool trusted = OwnIconRehomeLogic::cutOffTrusted(moments, usable.empty());
    const OwnIconRehomeLogic::KeptDecision decision = OwnIconRehomeLogic::keptCutOff(split, kept, trusted, moments);
    if (decision.store == OwnIconRehomeLogic::KeptDecision::Store::keep) {
      // The whole present split replaces the stored list; ids kept earlier that are no longer cut
      // off drop out.
      platform::ValueArray values;
      for (const std::string& id : split) values.emplace_back(id);
      defaults().set(kKeptCutOffKey, std::move(values));
      DodiRerDiag::line("REHOME kept his layout: someone else's icon sits between " +
                        OwnIconRehomeLogic::listText(split) + " and the rest of ours");
    } else if (decision.store == OwnIconRehomeLogic::KeptDecision::Store::forget) {
      defaults().remove(kKeptCutOffKey);
      DodiRerDiag::line("REHOME his gap between our icons is gone - nothing kept");
    }
    // Replaced only now, because the stored list and the log line above need the split as it was
    // found.
    split = decision.split;
  }

  // 12. The targets, logged when they change.
  std::set<std::string> targets = stacked;
  targets.insert(split.begin(), split.end());
  const bool sweepUp = spacer && (spacer->isSettling() || spacer->isUp());
  // Compared with its own memory rather than stackSeen_, which many returns clear; otherwise the
  // line would be repeated for an unchanged bar.
  if (targets != loggedStack_) {
    loggedStack_ = targets;
    DodiRerDiag::line("REHOME watch: piled " + OwnIconRehomeLogic::listText(stacked) + " cut off " +
                      OwnIconRehomeLogic::listText(split) + " sweep " + (sweepUp ? "up" : "down") + " icons " +
                      OwnIconRehomeLogic::iconsText(icons));
  }

  // 13. Nothing piled or cut off: learn when quiet, else repair the order.
  const std::vector<std::string> order = storedStrings(kOrderKey);
  const std::vector<std::string> showing = OwnIconRehomeLogic::idsByMinX(icons);
  bool fromOrder = false;
  // Icons that are only cut off go on to the confirmation even while the sweep is up; just piled
  // ones have to wait.
  if (!targets.empty()) {
    // The sweep moves icons through the pile itself; what lies there now is its doing.
    if (sweepUp && !stacked.empty()) {
      stackSeen_.clear();
      return;
    }
  } else {
    // An order that differs from the remembered one is read in two ways. Once both the launch and
    // the last screen change are at least the quiet window old, it is taken as the user's own
    // doing and learned. Before that it is put back to the remembered order. Learning too early
    // would overwrite his order with whatever the icons showed while still being seated.
    const bool quiet = now - needs_.lastRealScreenChange() >= OwnIconRehomeLogic::kQuietWindow &&
                       now - launchedAt_ >= OwnIconRehomeLogic::kQuietWindow;
    if (quiet) {
      stackSeen_.clear();
      needs_.layoutMemory.learnOwnIconOrder(showing, order);
      needs_.layoutMemory.learnFullLayout(icons);
      return;
    }
    const auto misordered = OwnIconRehomePlan::misordered(showing, order);
    if (!misordered) {
      stackSeen_.clear();
      return;
    }
    targets = std::set<std::string>(misordered->moving.begin(), misordered->moving.end());
    // Only changes the log line; a run that repairs the order goes the same way as the others.
    fromOrder = true;
  }

  // 14. A run starts only when two checks in a row find the same targets.
  if (targets != stackSeen_) {
    // A changed set starts the count again: {a}, then {a, b}, then {a, b} starts a run on the
    // third check. The second sighting may come from the delayed check or from the watch,
    // whichever is first. The delayed one passes on the same `readChevron`, since a check without
    // the arrow's span may find other icons piled.
    stackSeen_ = targets;
    platform::MainQueue::asyncAfter(
        kConfirmDelay, weakly(*this, [readChevron](OwnIconRehome& self) { self.check(readChevron); }));
    return;
  }

  // 15. Something to place against.
  stackSeen_.clear();
  // The icons that stay where they are. The moving ones are placed by them, so without one there
  // is no run.
  std::vector<std::string> anchorList;
  for (const auto& icon : icons) {
    if (!targets.contains(icon.id)) anchorList.push_back(icon.id);
  }
  if (anchorList.empty()) {
    DodiRerDiag::line("REHOME refused: every icon of ours is in Apple's pile (" +
                      OwnIconRehomeLogic::listText(targets) + ")");
    // Counted like a run, so that repeated refusals also use up the limit tested at the top of
    // this function.
    runs_ += 1;
    return;
  }

  // 16. The one that belongs furthest right moves first, the chevron last.
  std::unordered_map<std::string, double> onScreen;
  for (const auto& icon : icons) onScreen.emplace(icon.id, icon.minX);
  const std::vector<std::string> queueIDs = OwnIconRehomePlan::queue(
      std::vector<std::string>(targets.begin(), targets.end()), order, onScreen, kControlID);
  std::vector<OwnStatusItem> queue;
  std::vector<std::string> queued;
  for (const std::string& id : queueIDs) {
    const auto found = std::find_if(items.begin(), items.end(), [&](const OwnStatusItem& own) { return own.id == id; });
    // An id without an item is left out. Should that empty the queue, next ends the run at once
    // through finished.
    if (found == items.end()) continue;
    queue.push_back(*found);
    queued.push_back(id);
  }

  // 17. Start.
  runs_ += 1;
  // Has to be set before next is called: next can reach finished in the same call, and setting the
  // flag afterwards would leave it on with no run going.
  running_ = true;
  std::string line = "REHOME start run " + std::to_string(runs_) + ": stacked " +
                     OwnIconRehomeLogic::listText(queued) + " showing " + OwnIconRehomeLogic::listText(anchorList);
  if (!split.empty()) line += " cut off " + OwnIconRehomeLogic::listText(split);
  if (fromOrder) {
    line += " out of his order " + OwnIconRehomeLogic::listText(showing) + " -> " + OwnIconRehomeLogic::listText(order);
  }
  DodiRerDiag::line(line);
  manager->ownIconArrangement().rehomeRunStarts();
  next(std::move(queue), std::set<std::string>(anchorList.begin(), anchorList.end()));
}

// Moves the first icon of the queue and hands the rest on by value through the delayed callbacks.
// `anchors` holds the ids that count as well placed and grows with each icon that lands. An empty
// queue is the normal end of a run.
void OwnIconRehome::next(std::vector<OwnStatusItem> queue, std::set<std::string> anchors) {
  if (queue.empty()) {
    finished("done");
    return;
  }
  const std::string id = queue.front().id;
  std::vector<OwnStatusItem> rest(std::next(queue.begin()), queue.end());
  // The queue may be seconds old: an item switched off meanwhile is not ours to move.
  platform::StatusItem* item = liveItem(id);
  // A skipped icon does not become an anchor, so the others are not placed by it.
  if (!item) {
    next(std::move(rest), std::move(anchors));
    return;
  }

  const double start = OwnIconRehomeLogic::startPlacement(firstTarget_.has_value(), lastPlaced_,
                                                          needs_.placementNow(id), StatusItemPositions::defaultOffset(id));
  // Read before renewName, so that a refusal can write this number back and get the name from
  // before the run. A missing number reads as 0.
  oldGeneration_[id] = defaults().integer(generationKey(id)).value_or(0);

  // A fresh name makes the system forget the old place; the item is seated by the new one.
  item->setVisible(false);
  const std::string name = StatusItemPositions::renewName(id);
  item->setAutosaveName(name);
  DodiRerDiag::line("REHOME " + id + " renamed " + name);
  // Written after the rename, as the key contains the new name, and before the item is shown, as
  // showing it seats it. A start of -12 is stored as 0.
  defaults().set(StatusItemPositions::preferredPositionKey(name), start > 0 ? start : 0.0);
  item->setVisible(true);

  // Each icon begins with a new Search, so nothing found out about one icon carries over to the
  // next.
  platform::MainQueue::asyncAfter(kLandingDelay, weakly(*this, [id, moving = platform::WeakRef(item->button()), start,
                                                         rest = std::move(rest),
                                                         anchors = std::move(anchors)](OwnIconRehome& self) {
                                    self.checkLanding(id, moving, start, OwnIconRehomePlan::Search{}, rest, anchors);
                                  }));
}

void OwnIconRehome::checkLanding(const std::string& id, platform::WeakRef<platform::StatusButton> moving,
                                 double placement, OwnIconRehomePlan::Search search, std::vector<OwnStatusItem> rest,
                                 std::set<std::string> anchors) {
  // The only place where a screen change ends a run. Icons moved so far are not put back, and the
  // rest of the queue is dropped.
  if (abandoned_) {
    finished("screens changed mid-run");
    return;
  }

  const std::vector<OwnStatusItem> items = needs_.ownStatusItems();
  const std::vector<OwnIconRehomePlan::Icon> icons = needs_.icons(items);
  std::optional<OwnIconRehomePlan::Icon> landing;
  for (const auto& icon : icons) {
    if (icon.id == id) landing = icon;
  }
  // Read again at each landing, because the arrow itself can shift when an icon leaves or enters
  // the pile.
  const std::optional<OwnIconRehomePlan::Span> span = needs_.manager() ? arrowSpan() : std::nullopt;
  const bool inPile =
      !landing || OwnIconRehomePlan::stacked(icons, span).contains(id) || inOpenPile(items).contains(id);

  // Positions are taken from this reading, not from the start of the run, since the anchors can
  // shift as icons are seated. An anchor that has no icon now is left out.
  std::vector<OwnIconRehomePlan::Anchor> anchored;
  for (const auto& icon : icons) {
    if (anchors.contains(icon.id)) anchored.push_back({icon.id, icon.minX});
  }
  std::optional<double> target;
  const bool firstArrange = firstTarget_.has_value();
  if (!firstArrange) {
    // The stored layout is asked first for a neighbour of this icon. Only without one does the
    // target come from the anchors alone.
    target = neighbourTarget(id, icons, anchors);
    if (!target) target = OwnIconRehomePlan::unknownIconTarget(id, anchored, kControlID);
  } else {
    // The queue goes from right to left, so the next icon belongs left of everything placed so
    // far: with anchors at 900 and 860 the target is 860. Before the first landing there is no
    // anchor and the target given at the start is used.
    for (const auto& anchor : anchored) {
      if (!target || anchor.minX < *target) target = anchor.minX;
    }
    if (!target) target = firstTarget_;
  }
  // Ends the run for the icons still queued as well, not just for this one.
  if (!target) {
    finished("our showing icons lost their frames");
    return;
  }

  // An icon that was not found goes to the search without a right edge and as piled, so it does
  // not look like one standing on the bar.
  const std::optional<double> landedMaxX = landing ? std::optional<double>(landing->maxX) : std::nullopt;
  if (firstArrange) *target = OwnIconRehomeLogic::firstArrangeTarget(*target, landedMaxX, inPile, anchors.empty());

  // Tells the search what the last placement led to. It answers with another placement to try,
  // with a landing, or with a refusal and its reason.
  const OwnIconRehomePlan::Step step = search.next(placement, landedMaxX, inPile, *target);
  DodiRerDiag::line(OwnIconRehomeLogic::landingLine(id, placement, landing, inPile, *target));

  switch (step.kind) {
    case OwnIconRehomePlan::Step::Kind::tryAt: {
      // An item switched off meanwhile is not shown again; its next check finds no landing.
      if (platform::StatusItem* item = itemOf(moving); item && item->isVisible()) {
        writePlacement(*item, id, step.placement);
      }
      // The search is copied after its step, so the next check goes on from what it has found out
      // by now. Waiting in the queue also gives the system time to seat the item before it is read
      // again.
      platform::MainQueue::asyncAfter(kLandingDelay, weakly(*this, [id, moving, placement = step.placement, search,
                                                             rest = std::move(rest),
                                                             anchors = std::move(anchors)](OwnIconRehome& self) {
                                        self.checkLanding(id, moving, placement, search, rest, anchors);
                                      }));
      return;
    }
    case OwnIconRehomePlan::Step::Kind::landed:
      // Kept only in a first arrangement, where the next icon's start may follow from it.
      if (firstArrange) lastPlaced_ = placement;
      // Added before next is called, so the following icon can be placed by this one.
      anchors.insert(id);
      next(std::move(rest), std::move(anchors));
      return;
    case OwnIconRehomePlan::Step::Kind::refused:
      if (const auto old = oldGeneration_.find(id); old != oldGeneration_.end()) {
        // The number goes back first, because liveName is asked right after it and has to give the
        // earlier name. The item is hidden while its name changes and then returns to the
        // visibility it had.
        defaults().set(generationKey(id), old->second);
        const std::string name = StatusItemPositions::liveName(id);
        if (platform::StatusItem* item = itemOf(moving)) {
          // An item switched off meanwhile gets its name back but stays hidden.
          const bool wasVisible = item->isVisible();
          item->setVisible(false);
          item->setAutosaveName(name);
          item->setVisible(wasVisible);
        }
        DodiRerDiag::line("REHOME " + id + " back to its name before this run " + name);
      }
      // One refusal ends the run. Icons still in `rest` stay where they are, and a later check may
      // find them again.
      finished(id + " refused: " + step.reason);
      return;
  }
}

void OwnIconRehome::finished(const std::string& reason) {
  // Cleared before anything else, so that a call below which leads to a new check finds no run
  // going. A flag left in abandoned_ would end the next run at its first landing.
  running_ = false;
  abandoned_ = false;
  DodiRerDiag::line("REHOME finished: " + reason);
  // Applies to every end of a first arrangement, also a refusal or a screen change: the pending
  // flag is turned off and the three memories are removed. An ordinary run leaves them alone.
  if (firstTarget_) {
    firstTarget_.reset();
    needs_.firstArrangeFinished();
    defaults().set(kFirstArrangePendingKey, false);
    // The memories are learned afresh from the new arrangement.
    defaults().remove(kKeptCutOffKey);
    defaults().remove(kOrderKey);
    defaults().remove(kFullLayoutKey);
  }
  DodiRerManagerController* manager = needs_.manager();
  // The defaults above are written even without a manager; only the steps below need one. It is
  // told about the moved icons before it is asked to hide again and to plan the cover.
  if (!manager) return;
  manager->ownIconsMoved();
  manager->hideReveal().retries().forgetFallbackRetries();
  manager->reapplyHideUnhiddenByRefusal("our icons came out of Apple's pile");
  manager->replanCoverIfShown(true, false, false, __FILE__, __LINE__);
}

std::optional<double> OwnIconRehome::neighbourTarget(const std::string& id,
                                                     const std::vector<OwnIconRehomePlan::Icon>& icons,
                                                     const std::set<std::string>& anchors) {
  // Gathers what the logic cannot read for itself: the stored layout, the arrow's right edge and a
  // way to find a foreign item. The last is passed as a function, so another application is asked
  // only if the logic calls it.
  std::optional<double> arrowMaxX;
  if (needs_.manager()) {
    if (const auto span = arrowSpan()) arrowMaxX = span->maxX;
  }
  return OwnIconRehomeLogic::neighbourTarget(
      id, storedStrings(kFullLayoutKey), icons, anchors, arrowMaxX,
      [this](const std::string& key, double rightOfX) { return foreignMinX(key, rightOfX); });
}

std::optional<double> OwnIconRehome::foreignMinX(const std::string& key, double rightOfX) {
  // Cuts off the four characters of "app:", so "app:com.example.tool" gives "com.example.tool". A
  // key of four characters or fewer gives an empty id and goes straight to the cache below.
  const std::string bundleID = key.size() > 4 ? key.substr(4) : std::string();
  const auto running = bundleID.empty() ? std::vector<platform::RunningApplication>{}
                                        : platform::Workspace::runningApplications(bundleID);
  // When the application runs, its own answer is final: an unreadable bar or no fitting item gives
  // none, and the cache is not tried.
  if (!running.empty()) {
    platform::AXElement application = platform::AXElement::application(running.front().processIdentifier);
    // Accessibility requests wait for the other application, and this runs on the main queue; the
    // limit keeps one that does not answer from holding it up for long.
    application.setMessagingTimeout(kForeignMessagingTimeout);
    const auto extras = application.attribute("AXExtrasDodiRer");
    const platform::AXElement* bar = extras ? extras->element() : nullptr;
    if (!bar) return std::nullopt;
    const auto children = bar->attribute("AXChildren");
    const auto elements = children ? children->elements() : std::nullopt;
    std::optional<double> smallest;
    for (const platform::AXElement& child : elements.value_or(std::vector<platform::AXElement>{})) {
      const auto position = child.attribute("AXPosition");
      const auto size = child.attribute("AXSize");
      const auto point = position ? position->point() : std::nullopt;
      const auto extent = size ? size->size() : std::nullopt;
      if (!point || !extent) continue;
      // Positions count down from the top of the main display, so a y below 5 means the item is in
      // its bar. It must also start more than 1 pt right of `rightOfX`: with 800 given, 801 is
      // passed over, and of 802.5 and 840 the first is returned.
      if (!(point->y < 5) || !(extent->width > 0) || !(point->x > rightOfX + 1)) continue;
      if (!smallest || point->x < *smallest) smallest = point->x;
    }
    return smallest;
  }
  DodiRerManagerController* manager = needs_.manager();
  if (!manager) return std::nullopt;
  // Reached when the key leads to no running application; the item is then looked for under its
  // full key in a reading at most 5 s old, with the same 1 pt margin.
  manager->refreshCacheIfStale(kForeignCacheMaxAge);
  for (const auto& item : manager->foreignOnMain()) {
    if (item.key == key && item.minX > rightOfX + 1) return item.minX;
  }
  return std::nullopt;
}
