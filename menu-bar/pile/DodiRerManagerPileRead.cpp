// Reading what the system's overflow holds. The system cannot be asked, so each reading makes
// the hidden icons appear in our own census (the overflow opened, the sweep lowered, our
// icons shrunk) and takes what was not there before. One reading at a time
// (`pileReading().running()`); it is cleared just before the reading's continuation runs, so the
// continuation may start the next one. Every step holds the manager weakly: once it is gone
// the reading ends without its continuation.

#include "menu-bar/manager/DodiRerManagerController.h"

#include "app/DodiRerDiag.h"
#include "menu-bar/census/BarItemCache.h"
#include "menu-bar/census/DodiRerBarGeometry.h"
#include "menu-bar/census/DodiRerIconOwners.h"
#include "menu-bar/cover/DodiRerCoverController.h"
#include "menu-bar/list/ListMemory.h"
#include "menu-bar/packed/PackedCover.h"
#include "menu-bar/pile/ApplePileLogic.h"
#include "menu-bar/pile/PileKey.h"
#include "menu-bar/pile/PileMemory.h"
#include "menu-bar/pile/PileReading.h"
#include "menu-bar/sweep/DodiRerSweep.h"
#include "platform/Clock.h"
#include "platform/MainQueue.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

using Manager = DodiRerManagerController;
using Item = DodiRerBarItem;

// Looks come at least 0.1 s apart, so the 1.5 s limit leaves room for at most 15 of them.
constexpr platform::TimeInterval kListingPause = 0.1;
constexpr platform::TimeInterval kListingLimit = 1.5;
constexpr platform::TimeInterval kAfterClosePause = 0.6;
constexpr platform::TimeInterval kSweepDownPause = 0.5;
constexpr platform::TimeInterval kRoomPause = 0.5;
constexpr platform::TimeInterval kAfterReadClosePause = 0.3;
constexpr platform::TimeInterval kArrowLookPause = 0.3;
constexpr int kArrowLooks = 4;
constexpr platform::TimeInterval kLearnDelay = 0.6;
// Virtual time is a sum of doubles; 1.5 s of pauses may come out a hair short.
constexpr platform::TimeInterval kClockSlack = 1e-6;

// Taken before anything is opened or moved, this set is the baseline that later listings are
// compared with. Items with the same key count once.
std::set<std::string> pileKeysOf(const std::vector<Item>& cache) {
  std::set<std::string> keys;
  for (const auto& item : cache) keys.insert(PileKey::of(item));
  return keys;
}

// The fraction dropped; what cannot be a whole number reads as 0.
std::string whole(double value) {
  // Converting NaN or an infinity to an integer is undefined, so both are caught before the cast.
  if (!std::isfinite(value)) return "0";
  // Well inside the range of long long, and below 2^53, where doubles still hold each whole number
  // exactly.
  constexpr double kLimit = 9.0e15;
  return std::to_string(static_cast<long long>(std::clamp(std::trunc(value), -kLimit, kLimit)));
}

// Whole milliseconds since `started`; taken to the microsecond first, so that a sum of
// virtual pauses does not land a hair under a whole number.
std::string elapsedMs(platform::Date started) {
  // A pause summed to 0.29999999999 s rounds to 300000 microseconds and prints as 300; cutting it
  // off directly would give 299. A clock that went backwards gives 0.
  const double ms = std::round((platform::Clock::now() - started) * 1e6) / 1e3;
  return whole(std::max(ms, 0.0));
}

std::string joined(std::vector<std::string> parts, bool sorted) {
  if (sorted) std::ranges::sort(parts);
  std::string text;
  for (const auto& part : parts) text += (text.empty() ? "" : ", ") + part;
  return text;
}

std::string sortedNames(const std::vector<Item>& items) {
  std::vector<std::string> names;
  for (const auto& item : items) names.push_back(item.displayName);
  return joined(std::move(names), true);
}

// `more` is the function's own copy, so its items can be moved out without touching the caller's
// list.
void append(std::vector<Item>& to, std::vector<Item> more) {
  to.insert(to.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
}

// A census, then `next` on the manager (not once it is gone).
void afterCensus(Manager& manager, std::function<void(Manager&)> next) {
  manager.refreshCacheOffMain(manager.weakly([next = std::move(next)](Manager& self, std::vector<Manager::SlowHost>) {
    next(self);
  }));
}

// A pause, then `next` on the manager.
void afterPause(Manager& manager, platform::TimeInterval seconds, std::function<void(Manager&)> next) {
  platform::MainQueue::asyncAfter(seconds, manager.weakly([next = std::move(next)](Manager& self) { next(self); }));
}

// --- Waiting for the open overflow's listing to settle ---

struct ListingWait {
  // The keys seen before the overflow was opened; only keys outside this set count as listed.
  std::set<std::string> known;
  platform::Date started = 0;
  bool countSeen = false;
  std::size_t lastCount = 0;
  // Called when the listing settles, at the time limit, or on tear-down while the manager still
  // exists.
  std::function<void()> done;
};

// The listing counts as settled when two looks in a row find the same number of new keys, and that
// number is not zero. Counts of 0, 3, 5, 5 end at the fourth look. An overflow that lists nothing
// is watched until the limit, because its items may still be on their way.
void listingStep(Manager& manager, const std::shared_ptr<ListingWait>& wait) {
  // Tested before each look, so a census already under way at the limit is still finished and
  // counted.
  if (platform::Clock::now() - wait->started >= kListingLimit - kClockSlack || manager.isTornDown) {
    wait->done();
    return;
  }
  afterPause(manager, kListingPause, [wait](Manager& self) {
    afterCensus(self, [wait](Manager& counted) {
      std::vector<std::string> open;
      for (const auto& item : counted.barCache().items()) open.push_back(PileKey::of(item));
      // `learned` drops repeated keys, so two items sharing a key count as one.
      const std::size_t count = ApplePileBar::learned(wait->known, open).size();
      if (wait->countSeen && count == wait->lastCount && count != 0) {
        wait->done();
        return;
      }
      wait->countSeen = true;
      wait->lastCount = count;
      // The next step waits on the main queue, so the repetition does not deepen the stack.
      listingStep(counted, wait);
    });
  });
}

// --- The read under the packed cover and the read by making room ---

struct ReadRun {
  // Used in the diagnostic line of the read under the cover; the read by making room leaves it
  // empty.
  std::string why;
  std::function<void()> then;
  platform::Date started = 0;
  std::set<std::string> known;
  // Filled step by step. finishUnderCover puts the keys through a set, so an icon collected twice
  // is noted once.
  std::vector<Item> collected;
  // True only when makeRoom succeeded, which means that the room has to be given back before the
  // reading ends.
  bool roomMade = false;
  // Kept apart from roomMade, which must stay true for the diagnostic line even after the room is
  // returned.
  bool roomGivenBack = false;
  bool pileOpened = false;
};
using Run = std::shared_ptr<ReadRun>;

// The common end of the read under the cover and the read by making room. readApplePile calls
// end() in its own continuation instead.
void endReading(Manager& manager, const Run& run) {
  manager.pileReading().end();
  if (run->then) run->then();
}

// Adds to the covered keys and removes none: earlier keys [b, a] and a collected c are written
// back as [a, b, c], sorted by the set.
void finishUnderCover(Manager& manager, const Run& run) {
  const auto& before = manager.listMemory().coveredKeys();
  std::set<std::string> covered(before.begin(), before.end());
  for (const auto& item : run->collected) covered.insert(item.key);
  manager.listMemory().noteCovered(std::vector<std::string>(covered.begin(), covered.end()));
  manager.pileReading().noteMayHoldMore(false);
  manager.pileMemory().forgetEdges();
  DodiRerDiag::line("PILE read under the cover (" + run->why + ") in " + elapsedMs(run->started) + " ms, " +
                    (run->roomMade ? "our icons shrunk, " : "") +
                    (run->pileOpened ? "Apple's pile opened: " : "Apple's pile not opened: ") +
                    sortedNames(run->collected));
  endReading(manager, run);
}

// Also reached when the overflow was not opened, so room made earlier is returned on that path
// too. It is given back before the continuation runs.
void underCoverAfterOpen(Manager& manager, const Run& run) {
  if (run->roomMade && !run->roomGivenBack) manager.giveBackRoom("the read under the cover is done");
  finishUnderCover(manager, run);
}

void underCoverOpenPile(Manager& manager, const Run& run) {
  // The arrow is checked first, so no opening is tried without one. Either failure still finishes
  // with the icons collected so far.
  if (!manager.pileMemory().arrowOpens() || !manager.openApplePileIfClosed()) {
    underCoverAfterOpen(manager, run);
    return;
  }
  run->pileOpened = true;
  manager.waitForOpenPileListing(run->known, manager.weakly([run](Manager& self) {
    // Listed before the overflow is closed, while its icons can still be seen.
    auto found = self.listNewIcons(run->known, false);
    // Noted before the items are moved into the run.
    self.notePileStep("pile open", found);
    append(run->collected, std::move(found));
    (void)self.closeApplePileIfOpen("it was read");
    // Lets the overflow close before the room is given back.
    afterPause(self, kAfterReadClosePause, [run](Manager& later) { underCoverAfterOpen(later, run); });
  }));
}

// First step of the collection. Each further step runs only while an arrow remains, because
// without one nothing is left in the overflow to look for.
void underCoverAfterSweep(Manager& manager, const Run& run) {
  run->collected = manager.listNewIcons(run->known, false);
  manager.notePileStep("sweep down", run->collected);
  if (!manager.pileMemory().arrowOpens()) {
    finishUnderCover(manager, run);
    return;
  }
  // False because the cover is up; readPileMakingRoom passes true, as it works without one. If no
  // room can be made, the overflow is opened straight away.
  run->roomMade = manager.makeRoom(false);
  if (!run->roomMade) {
    underCoverOpenPile(manager, run);
    return;
  }
  // The icons need time to move, and the census must come after that, so that the listing sees the
  // new places.
  afterPause(manager, kRoomPause, [run](Manager& self) {
    afterCensus(self, [run](Manager& shrunk) {
      auto found = shrunk.listNewIcons(run->known, false);
      shrunk.notePileStep("our icons shrunk", found);
      append(run->collected, std::move(found));
      if (!shrunk.pileMemory().arrowOpens()) {
        // The room took the arrow away: everything hidden is on the bar now.
        shrunk.giveBackRoom("the read under the cover is done");
        run->roomGivenBack = true;
        finishUnderCover(shrunk, run);
        return;
      }
      underCoverOpenPile(shrunk, run);
    });
  });
}

// Unlike finishUnderCover, this leaves the list's covered keys alone, since no cover took part.
void finishMakingRoom(Manager& manager, const Run& run) {
  manager.pileReading().noteMayHoldMore(false);
  manager.pileMemory().forgetEdges();
  DodiRerDiag::line("PILE read making room in " + elapsedMs(run->started) + " ms: " + sortedNames(run->collected));
  endReading(manager, run);
}

// After the room is given back the arrow takes a moment to return; four looks at most.
void lookForArrowBack(Manager& manager, const Run& run, int look) {
  afterPause(manager, kArrowLookPause, [run, look](Manager& self) {
    afterCensus(self, [run, look](Manager& looked) {
      const bool arrowBack = DodiRerBarGeometry::dodiRerAgentGeometry().overflowFrame.has_value();
      // `look` runs from 0 to 3, so the fourth look ends the wait with or without the arrow: 1.2 s
      // of pauses plus the time of the censuses.
      if (arrowBack || look + 1 >= kArrowLooks) {
        finishMakingRoom(looked, run);
        return;
      }
      lookForArrowBack(looked, run, look + 1);
    });
  });
}

// Every path of this read comes through here, so the room is returned exactly when it was made,
// and the wait for the arrow is left out when it was not.
void makingRoomGiveBack(Manager& manager, const Run& run) {
  if (!run->roomMade) {
    finishMakingRoom(manager, run);
    return;
  }
  manager.giveBackRoom("the full pile's read is done");
  lookForArrowBack(manager, run, 0);
}

// A refused opening skips the listing but still goes on to give the room back.
void makingRoomOpenPile(Manager& manager, const Run& run) {
  if (!manager.openApplePileIfClosed()) {
    makingRoomGiveBack(manager, run);
    return;
  }
  manager.waitForOpenPileListing(run->known, manager.weakly([run](Manager& self) {
    append(run->collected, self.listNewIcons(run->known, false));
    (void)self.closeApplePileIfOpen("it was read");
    afterPause(self, kAfterReadClosePause, [run](Manager& later) { makingRoomGiveBack(later, run); });
  }));
}

// Called before the first step is queued, so a second request in the same turn already finds a
// reading under way.
void noteReadingStarts(Manager& manager) {
  manager.pileReading().begin(DodiRerIconOwners::iconOwners());
}

}  // namespace

// When the reading cannot start, `then` runs at once, inside this call; otherwise it runs on a
// later turn. A caller must therefore not take `then` as proof that something was read.
void DodiRerManagerController::readApplePile(const std::string& why, bool pressedHide, bool listWaits,
                                             std::function<void()> then) {
  // Without a sweep nothing can be settling.
  const bool sweepSettling = sweep && sweep->isSettling;
  if (!isMac27() || isTornDown || pileReading().running() || sweepSettling) {
    if (then) then();
    return;
  }
  pileReading().markReadThisRun();
  noteReadingStarts(*this);
  platform::MainQueue::async(weakly([why, pressedHide, listWaits, then = std::move(then)](Manager& self) {
    self.readOpenPile(why, pressedHide, listWaits, self.weakly([then](Manager& read) {
      // Every exit of readOpenPile that calls `done` arrives here, so the reading is ended in one
      // place.
      read.pileReading().end();
      if (then) then();
    }));
  }));
}

// Does the opening, listing and closing, but neither begins nor ends the reading; that is left to
// the caller's `done`. `pressedHide` is handed on to the listing, and `listWaits` only decides
// whether there is a pause at the end.
void DodiRerManagerController::readOpenPile(const std::string& why, bool pressedHide, bool listWaits,
                                            std::function<void()> done) {
  // An empty callback becomes one that does nothing, so the exits below can call it unchecked.
  if (!done) done = [] {};
  afterCensus(*this, [why, pressedHide, listWaits, done = std::move(done)](Manager& self) {
    // No arrow in the last census: nothing to open, and nothing is written.
    if (!self.pileMemory().arrowOpens() || self.isTornDown) {
      done();
      return;
    }
    // Shared by the wait and its continuation, and taken before the opening, so that the
    // overflow's own icons are not already in it.
    auto known = std::make_shared<std::set<std::string>>(pileKeysOf(self.barCache().items()));
    const platform::Date started = platform::Clock::now();
    if (!self.openApplePileIfClosed()) {
      done();
      return;
    }
    self.waitForOpenPileListing(*known, self.weakly([why, pressedHide, listWaits, done, known, started](Manager& read) {
      const auto found = read.listNewIcons(*known, pressedHide);
      // Icons found here leave the question open whether there are more; the two longer reads set
      // this back to false when they finish.
      read.pileReading().noteMayHoldMore(!found.empty());

      // Measured on the census made while the overflow was open, before closing it changes the
      // bar.
      read.pileReading().noteLooksFull(ApplePileLogic::looksFull(read.barCache().items()));

      std::vector<std::string> listed;
      for (const auto& item : found) {
        // A frame from 1200.5 to 1224.9 is written as name@1200..1224.
        listed.push_back(item.displayName + "@" + whole(item.frame.minX()) + ".." + whole(item.frame.maxX()));
      }
      DodiRerDiag::line("PILE read (" + why + ") in " + elapsedMs(started) + " ms: " +
                        (listed.empty() ? std::string("nothing listed") : joined(std::move(listed), true)));
      read.pileMemory().forgetEdges();

      // A list waiting on this read opens at once; otherwise the overflow gets time to close.
      if (read.closeApplePileIfOpen("it was read") && !listWaits) {
        afterPause(read, kAfterClosePause, [done](Manager&) { done(); });
        return;
      }
      done();
    }));
  });
}

void DodiRerManagerController::waitForOpenPileListing(std::set<std::string> known, std::function<void()> done) {
  auto wait = std::make_shared<ListingWait>();
  wait->known = std::move(known);
  wait->started = platform::Clock::now();
  // listingStep calls this without a check, so it must hold something callable.
  wait->done = done ? std::move(done) : [] {};
  listingStep(*this, wait);
}

// Needs the packed cover up and a settled sweep, because the icons are brought back onto the bar
// behind that cover. In any other state, or with a reading running or room held, the request goes
// to readApplePile, which has its own checks and still runs `then` if it refuses.
void DodiRerManagerController::readPileUnderCover(const std::string& why, std::function<void()> then) {
  const bool underPackedCover = isMac27() && collapsed && sweep && !sweep->isSettling && cover &&
                                cover->shownRegion.has_value() && cover->packed().state().has_value();
  if (!underPackedCover || pileReading().running() || roomHeld()) {
    readApplePile(why, false, false, std::move(then));
    return;
  }
  pileReading().markReadThisRun();
  noteReadingStarts(*this);
  // One shared record goes from step to step and keeps the continuation; if the manager goes away,
  // the steps that hold the record are dropped with it.
  auto run = std::make_shared<ReadRun>();
  run->why = why;
  run->then = std::move(then);
  platform::MainQueue::async(weakly([run](Manager& self) {
    run->started = platform::Clock::now();
    afterCensus(self, [run](Manager& read) {
      // Taken while the sweep is still up, so that the icons it lets back onto the bar count as
      // new.
      run->known = pileKeysOf(read.barCache().items());
      // Checked again, since the sweep may have changed while the census ran. With no sweep up
      // there is nothing to lower and no pause is needed.
      if (!read.sweep || !read.sweep->isUp) {
        underCoverAfterSweep(read, run);
        return;
      }
      // What the sweep pushed into the pile comes back onto the bar, under the cover.
      read.sweep->down("reading what is hidden");
      afterPause(read, kSweepDownPause,
                 [run](Manager& later) { afterCensus(later, [run](Manager& down) { underCoverAfterSweep(down, run); }); });
    });
  }));
}

// Gives the items in listing order with their left edges, next to the arrow's state at this step,
// so the log shows what each step brought.
void DodiRerManagerController::notePileStep(const std::string& step, const std::vector<BarItem>& items) {
  std::vector<std::string> listed;
  for (const auto& item : items) listed.push_back(item.displayName + "@" + whole(item.frame.minX()));
  DodiRerDiag::line("PILE under the cover, " + step + ": arrow " + (pileMemory_->arrowOpens() ? "true" : "false") + " " +
                    joined(std::move(listed), false));
}

void DodiRerManagerController::readPileMakingRoom(std::function<void()> then) {
  // Cleared before the checks, so a refused request uses up the mark as well.
  pileReading().noteLooksFull(false);
  // The bar must not be collapsed: this read works in the open, and the collapsed state has
  // readPileUnderCover.
  if (!isMac27() || !pileMemory_->arrowOpens() || collapsed || pileReading().running() || roomHeld()) {
    if (then) then();
    return;
  }
  noteReadingStarts(*this);
  auto run = std::make_shared<ReadRun>();
  run->then = std::move(then);
  platform::MainQueue::async(weakly([run](Manager& self) {
    run->started = platform::Clock::now();
    afterCensus(self, [run](Manager& read) {
      run->known = pileKeysOf(read.barCache().items());
      // The baseline above comes first, because making room already brings icons onto the bar.
      run->roomMade = read.makeRoom(true);
      if (!run->roomMade) {
        makingRoomOpenPile(read, run);
        return;
      }
      afterPause(read, kRoomPause, [run](Manager& later) {
        afterCensus(later, [run](Manager& shrunk) {
          // Collected before the opening: these are the icons that the extra room alone brought
          // out of the overflow.
          append(run->collected, shrunk.listNewIcons(run->known, false));
          makingRoomOpenPile(shrunk, run);
        });
      });
    });
  }));
}

void DodiRerManagerController::learnPileSoon() {
  // This is a plain census and not a reading: it neither begins nor ends one and opens nothing.
  // The 0.6 s let a just opened overflow fill first.
  platform::MainQueue::asyncAfter(kLearnDelay, weakly([](Manager& self) {
                                    if (self.isTornDown) return;
                                    // The census tells the pile memory what the overflow holds now.
                                    self.refreshCacheOffMain({});
                                  }));
}
