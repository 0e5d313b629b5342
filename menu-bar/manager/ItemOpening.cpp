/*
 * Opens another application's menu bar item, looking for it repeatedly until it can be pressed.
 * openItem first lowers a raised sweep on 27 or reveals the icons below it; pressWhenOnScreen then
 * schedules itself again with a growing attempt number until press or giveUp ends the search. On
 * 27 an item still missing after the first looks gets room on the bar, then Apple's overflow
 * opened. Afterwards a watch on mouse events hides the icons again (below 27) or closes the
 * overflow. The looks share the flags for tried room and opened overflow, and delayed steps hold
 * the opening weakly.
 */
#include "menu-bar/manager/ItemOpening.h"

#include "app/DodiRerDiag.h"
#include "app/DodiRerDrawnAnchor.h"
#include "menu-bar/census/BarItemCache.h"
#include "menu-bar/census/DodiRerBarItem.h"
#include "menu-bar/census/DodiRerItemIdentity.h"
#include "menu-bar/census/DodiRerResolution.h"
#include "menu-bar/cover/BarLookup.h"
#include "menu-bar/cover/DodiRerCoverController.h"
#include "menu-bar/own-icons/DodiRerAnchorBroadcast.h"
#include "menu-bar/pile/DodiRerAppleOverflow.h"
#include "menu-bar/pile/PileBar.h"
#include "menu-bar/pile/PileKey.h"
#include "menu-bar/pile/PileMemory.h"
#include "menu-bar/pile/PileRoom.h"
#include "menu-bar/sweep/DodiRerSweep.h"
#include "platform/BackgroundQueue.h"
#include "platform/Clock.h"
#include "platform/Event.h"
#include "platform/MainQueue.h"
#include "platform/Screen.h"
#include "platform/StatusButton.h"
#include "platform/StatusItem.h"
#include "platform/Window.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <utility>

namespace {

// The sweep needs a moment to let its icons back onto the bar before the first look.
constexpr double kFirstLookAfterSweepDown = 0.4;
// The wait starts after a look has finished, so a limit counted in looks is a minimum time: 12
// looks take at least 0.96 s.
constexpr double kLookInterval = 0.08;
constexpr double kGiveBackAfterPress = 0.6;
constexpr platform::TimeInterval kResolveTimeout = 1.0;
// From this look on a missing item gets room, then the overflow.
constexpr int kRoomFromLook = 3;
// Looks to wait for the item after room was made before the overflow is opened.
constexpr int kRoomLooks = 12;
// With the overflow opened and the bar revealed, room is made from this look on as well.
constexpr int kUncoveredRoomFromLook = 18;
// Attempts count from 0, so a limit of 12 ends the search on the 13th look.
constexpr int kLimitPileOpened = 38;
constexpr int kLimitRoomTried = 17;
constexpr int kLimitPlain = 12;
// A frame at or above this y is parked off the bar (top-left coordinates).
constexpr double kOnScreenBelowY = 100;
// The main display's bar: frames whose top lies above this y.
constexpr double kMainBarBelowY = 5;
// The re-hide and the overflow's close wait this long at most for a click.
constexpr double kWatchDeadline = 10;
constexpr double kRehideAfterMouseUp = 0.4;
constexpr double kPileCloseAfterMouseDown = 0.7;
constexpr double kPileCloseAfterMouseUp = 0.4;
constexpr double kPileBarAfterClose = 1.0;

// The fraction dropped; what cannot be a whole number reads as 0.
std::string whole(double value) {
  // Converting NaN or an infinity to an integer is undefined behaviour, and so is a value outside
  // the integer's range, hence this check and the clamp below. -12.7 gives "-12".
  if (!std::isfinite(value)) return "0";
  constexpr double kLimit = 9.0e15;
  return std::to_string(static_cast<long long>(std::clamp(std::trunc(value), -kLimit, kLimit)));
}

// The overflow is tested first because it is opened only after room was tried: both flags are then
// set, and the longer limit has to win.
int lookLimit(bool pileOpened, bool roomTried) {
  if (pileOpened) return kLimitPileOpened;
  return roomTried ? kLimitRoomTried : kLimitPlain;
}

// Not parked off screen: right of the left edge and on a bar near the top.
bool standsOnScreen(const platform::Rect& frame) { return frame.minX() > 0 && frame.minY() < kOnScreenBelowY; }

bool isMouseDown(platform::EventType type) {
  return type == platform::EventType::leftMouseDown || type == platform::EventType::rightMouseDown;
}

// A callback that runs `body` on the opening while it lives.
template <class Body>
auto weakly(ItemOpening& opening, Body body) {
  return [weak = platform::WeakRef<ItemOpening>(&opening), body](auto&&... args) {
    if (auto* self = weak.get()) body(*self, std::forward<decltype(args)>(args)...);
  };
}

}  // namespace

ItemOpening::ItemOpening(Needs needs) : needs_(std::move(needs)) {}

// Performs the item's action, then sets up the clean-up for it. pileOpening_ is cleared last
// because the overflow branch still reads it to decide whether the pile should be learned.
void ItemOpening::press(const DodiRerResolution& found, const std::string& bundleID,
                        const std::optional<std::string>& detail, int attempt) {
  const std::string span = whole(found.frame.minX()) + ".." + whole(found.frame.maxX());
  if (needs_.room.shrunk()) DodiRerDiag::line("ROOM pressed the item on the bar at " + span);
  DodiRerDiag::line("OPEN " + bundleID + " " + detail.value_or("no detail") + " pressed at " + span + " look " +
                    std::to_string(attempt) + ", matched by " + found.how);
  if (needs_.mac27()) {
    // The owner may answer a press slowly; the main thread must not wait for it. The room
    // stays until its menu is surely open: the later of 0.6 s and the press's return.
    const platform::Date deadline = platform::Clock::now() + kGiveBackAfterPress;
    // Read here on the main thread, so that the background block needs nothing from the opening
    // itself.
    const bool shrunk = needs_.room.shrunk();
    auto giveBack = [weak = platform::WeakRef<ItemOpening>(this)] {
      if (ItemOpening* self = weak.get()) self->needs_.giveBackRoom("the item's menu is open");
    };
    // The element and action are copied into the block, since `found` is only a reference and may
    // be gone when the block runs.
    platform::BackgroundQueue::async(platform::QualityOfService::userInitiated,
                                     [element = found.element, action = found.action, deadline, shrunk, giveBack] {
                                       (void)element.perform(action);
                                       if (!shrunk) return;
                                       // A press that returns after 0.2 s leaves about 0.4 s to
                                       // wait; one that returns after 2 s gives the room back with
                                       // no further wait.
                                       const double wait = std::max(0.0, deadline - platform::Clock::now());
                                       platform::MainQueue::asyncAfter(wait, giveBack);
                                     });
  } else {
    (void)found.element.perform(found.action);
  }
  armRecollapse();
  if (pileOpenedForItem_) {
    armPileClose();
    if (pileOpening_) needs_.learnPileSoon();
  }
  pileOpening_.reset();
}

// Undoes what the search changed, the opened overflow and the shrunk room, each only if it
// happened. The re-hide is armed although nothing was pressed, because below 27 openItem has
// already revealed the icons.
void ItemOpening::giveUp() {
  if (pileOpenedForItem_) (void)closeApplePileIfOpen("the hidden item was not found in it");
  if (needs_.room.shrunk()) needs_.giveBackRoom("the hidden item was not found");
  needs_.pileOpenFoundNothing();
  armRecollapse();
}

void ItemOpening::openItem(const std::string& bundleID, const std::optional<std::string>& detail,
                           const std::optional<std::string>& identifier, std::optional<double> recordedMinX,
                           bool fromPileBar) {
  // Set only for openings from the pile bar; press later uses it to ask for the pile to be
  // learned, provided the overflow had to be opened.
  pileOpening_ = fromPileBar ? std::optional(PileKey::of(bundleID, identifier, detail)) : std::nullopt;
  noteOpenedUnderChevron(bundleID);
  if (needs_.mac27()) {
    DodiRerSweep* sweep = needs_.sweep();
    if (sweep && (sweep->isSettling() || sweep->isUp())) {
      sweep->down("opening a hidden item");
      // While the resweep stays armed, armPileClose sets no watch of its own.
      needs_.armResweep();
      platform::MainQueue::asyncAfter(kFirstLookAfterSweepDown, [weak = platform::WeakRef<ItemOpening>(this), bundleID,
                                                                 detail, identifier, recordedMinX] {
        if (ItemOpening* self = weak.get()) self->pressWhenOnScreen(bundleID, detail, identifier, recordedMinX, 0);
      });
      // The delayed call makes the first look, so falling through would start a second search for
      // the same item.
      return;
    }
  } else {
    needs_.reveal();
  }
  pressWhenOnScreen(bundleID, detail, identifier, recordedMinX, 0);
}

// Records the chevron's place on the bar for an application that the last broadcast does not
// contain. It does nothing below 27, without a shown cover, or when the chevron has no button,
// window or screen.
void ItemOpening::noteOpenedUnderChevron(const std::string& bundleID) {
  if (!needs_.mac27() || !needs_.coverShown()) return;
  if (DodiRerAnchorBroadcast::last().contains(bundleID)) return;
  platform::StatusItem* chevron = needs_.chevron();
  const platform::StatusButton* button = chevron ? chevron->button() : nullptr;
  const platform::Window* window = chevron ? chevron->window() : nullptr;
  if (!button || !window) return;
  const auto screen = window->screen();
  if (!screen) return;
  // Only x and the sizes are used: the vertical place is the bar's.
  const platform::Rect rect = DodiRerDrawnAnchor::openRect(button).value_or(window->frame());
  const auto screens = platform::Screens::all();
  // Screen frames grow upwards while the noted rectangle counts down from the first screen's top.
  // With that top at 900, a screen whose top is at 1200 gives y = -300, and the first screen
  // itself gives 0.
  const double arrangementTop = screens.empty() ? screen->frame.maxY() : screens.front().frame.maxY();
  const double barHeight = BarLookup::barHeightPt(*screen).value_or(rect.height());
  DodiRerAnchorBroadcast::noteOpened(
      bundleID, platform::Rect::make(rect.minX(), arrangementTop - screen->frame.maxY(), rect.width(), barHeight));
}

// One look for the item: resolve it, on 27 help a missing one onto the bar, then press, give up or
// schedule the next look.
void ItemOpening::pressWhenOnScreen(const std::string& bundleID, const std::optional<std::string>& detail,
                                    const std::optional<std::string>& identifier, std::optional<double> recordedMinX,
                                    int attempt) {
  // A newer opening resets the state its looks share with an earlier one, whose looks go on.
  if (attempt == 0) {
    pileOpenedForItem_ = false;
    roomTriedForItem_ = false;
  }
  const auto found = resolveDodiRerItem(bundleID, detail, identifier, recordedMinX, needs_.mac27(), kResolveTimeout,
                                        ownerHasOtherIcons(bundleID), needs_.ownPID);
  // A resolved item narrower than 1 point counts as missing for the room and overflow steps, yet
  // it can still be pressed below.
  const bool missing = !found || found->frame.width() < 1;

  if (needs_.mac27()) {
    const bool lookingForRoom = attempt >= kRoomFromLook && !pileOpenedForItem_ && missing;
    if (lookingForRoom) {
      // Room made at look 3 sets 12 looks; looks 4 to 15 count them down, and the overflow is
      // opened at look 15. If no room could be made the count is 0 at once, and the overflow is
      // tried at look 3 already.
      if (roomTriedForItem_) {
        if (roomLooksLeft_ > 0) --roomLooksLeft_;
      } else {
        roomTriedForItem_ = true;
        roomLooksLeft_ = needs_.makeRoom(false) ? kRoomLooks : 0;
      }
    }
    // When openPile answers false the flag stays unset, so the following looks ask again while the
    // item is missing, until the limit.
    if (lookingForRoom && roomTriedForItem_ && roomLooksLeft_ == 0 && needs_.openPile()) {
      pileOpenedForItem_ = true;
    }
    // The shrunk check keeps room that was already made from being asked for again at each later
    // look.
    if (pileOpenedForItem_ && !needs_.collapsed() && attempt >= kUncoveredRoomFromLook && !needs_.room.shrunk() &&
        missing) {
      (void)needs_.makeRoom(true);
    }
  }

  // Computed after the steps above, so an overflow opened in this very look already extends the
  // search from 17 to 38.
  const int limit = lookLimit(pileOpenedForItem_, roomTriedForItem_);
  if (found) {
    // At the limit an item that never reached the screen is pressed where it is.
    if (standsOnScreen(found->frame) || attempt >= limit) {
      press(*found, bundleID, detail, attempt);
      return;
    }
  } else if (attempt >= limit) {
    giveUp();
    return;
  }
  platform::MainQueue::asyncAfter(kLookInterval, [weak = platform::WeakRef<ItemOpening>(this), bundleID, detail,
                                                  identifier, recordedMinX, attempt] {
    if (ItemOpening* self = weak.get()) self->pressWhenOnScreen(bundleID, detail, identifier, recordedMinX, attempt + 1);
  });
}

// Collects distinct keys from the cache, the pile's memory and the pile bar's cells. The set
// matters because one icon can appear in several of these and must count once.
bool ItemOpening::ownerHasOtherIcons(const std::string& bundleID) const {
  std::set<std::string> keys;
  const auto note = [&](const DodiRerBarItem& item) {
    if (item.bundleID == bundleID) keys.insert(PileKey::of(item));
  };
  for (const auto& item : needs_.cache.items()) note(item);
  for (const auto& [key, item] : needs_.pileMemory.seen()) note(item);
  for (const auto& item : needs_.pileBar.cellItems()) note(item);
  return keys.size() > 1;
}

std::vector<ItemOpening::ForeignOnMain> ItemOpening::foreignOnMain() const {
  const auto onMain = [](const DodiRerBarItem& item) {
    return item.frame.minY() < kMainBarBelowY && item.frame.width() > 0;
  };
  // Owners are counted in a first pass, because naming an item needs the owner's full count.
  std::map<std::string, int> perOwner;
  for (const auto& item : needs_.cache.items()) {
    if (onMain(item)) ++perOwner[item.bundleID];
  }
  std::vector<ForeignOnMain> found;
  for (const auto& item : needs_.cache.items()) {
    if (!onMain(item)) continue;
    // A lone icon goes by its bundle ID, while an owner with two or more on the main bar has each
    // named by its own key. Icons elsewhere are not counted.
    const std::string& name = perOwner[item.bundleID] > 1 ? item.key : item.bundleID;
    found.push_back({"app:" + name, item.frame.minX(), item.frame.maxX()});
  }
  return found;
}

// Hides the icons again below 27: 0.4 s after a mouse-up, or directly at the deadline if none
// came.
void ItemOpening::armRecollapse() {
  if (needs_.mac27()) return;
  const auto ups = platform::eventMask(platform::EventType::leftMouseUp) |
                   platform::eventMask(platform::EventType::rightMouseUp);
  recollapseWatch_.arm(
      ups, kWatchDeadline,
      weakly(*this, [](ItemOpening& self, const platform::Event&) {
        platform::MainQueue::asyncAfter(kRehideAfterMouseUp,
                                        weakly(self, [](ItemOpening& opening) { opening.needs_.hide(); }));
      }),
      weakly(*this, [](ItemOpening& self) { self.needs_.hide(); }));
}

void ItemOpening::armPileClose() {
  // Disarmed before the resweep check, so that a watch from an earlier opening does not survive
  // the early return.
  pileCloseWatch_.disarm();
  if (needs_.resweepArmed()) return;
  const auto clicks = platform::eventMask(platform::EventType::leftMouseDown) |
                      platform::eventMask(platform::EventType::leftMouseUp) |
                      platform::eventMask(platform::EventType::rightMouseDown) |
                      platform::eventMask(platform::EventType::rightMouseUp);
  pileCloseWatch_.arm(
      clicks, kWatchDeadline,
      weakly(*this, [](ItemOpening& self, const platform::Event& event) {
        // A mouse-down may still be opening a menu item; give its mouse-up time to land first.
        const double delay = isMouseDown(event.type) ? kPileCloseAfterMouseDown : kPileCloseAfterMouseUp;
        platform::MainQueue::asyncAfter(delay, weakly(self, [](ItemOpening& opening) {
          (void)opening.closeApplePileIfOpen("the opened item's menu was dealt with");
        }));
      }),
      weakly(*this, [](ItemOpening& self) { (void)self.closeApplePileIfOpen("10 s after opening an item"); }));
}

// True means that a press was sent to the overflow's control, not that the overflow has closed
// yet. The expanded state is checked first because the close is a plain press on that control.
bool ItemOpening::closeApplePileIfOpen(const std::string& why) {
  if (!needs_.mac27()) return false;
  const auto agent = DodiRerAppleOverflow::agentPID();
  if (!agent) return false;
  const auto control = DodiRerAppleOverflow::control(*agent);
  if (!control || !control->expanded) return false;
  DodiRerDiag::line("PILE closing Apple's open pile (" + why + ")");
  platform::BackgroundQueue::async(platform::QualityOfService::userInitiated,
                                   [element = control->element] { (void)element.perform("AXPress"); });
  // The pile bar is refreshed a second later, leaving the background press time to take effect,
  // and only if the bar has a place by then.
  platform::MainQueue::asyncAfter(kPileBarAfterClose, weakly(*this, [](ItemOpening& self) {
                                    PileBar& pileBar = self.needs_.pileBar;
                                    if (pileBar.place()) pileBar.refresh("Apple's pile closed", true);
                                  }));
  return true;
}
