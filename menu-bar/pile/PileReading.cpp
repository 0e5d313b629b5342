/*
 * Reads what the system's overflow hides, as chains of censuses and pauses on the main queue. The
 * plain reading opens the pile and lists what is new; the one under the packed cover first lowers
 * the sweep and shrinks our icons; the third makes room and then opens the pile. A reading runs
 * from begin() to end(), and the set of known pile keys tells its steps which icons are new. The
 * callbacks hold the reading weakly, so if it goes away the chain stops without running its
 * continuation.
 */
#include "menu-bar/pile/PileReading.h"

#include "app/DodiRerDiag.h"
#include "menu-bar/census/BarItemCache.h"
#include "menu-bar/census/DodiRerBarGeometry.h"
#include "menu-bar/census/DodiRerIconOwners.h"
#include "menu-bar/list/ListMemory.h"
#include "menu-bar/pile/ApplePileBar.h"
#include "menu-bar/pile/ApplePileLogic.h"
#include "menu-bar/pile/PileBar.h"
#include "menu-bar/pile/PileKey.h"
#include "menu-bar/pile/PileMemory.h"
#include "menu-bar/sweep/DodiRerSweep.h"
#include "platform/Clock.h"
#include "platform/MainQueue.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

using Item = DodiRerBarItem;

constexpr platform::TimeInterval kListingPause = 0.1;
// With 0.1 s before each census, at most about 15 counts fit into this limit; slow censuses leave
// fewer.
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

std::set<std::string> pileKeysOf(const std::vector<Item>& cache) {
  std::set<std::string> keys;
  for (const auto& item : cache) keys.insert(PileKey::of(item));
  return keys;
}

// The fraction dropped; what cannot be a whole number reads as 0.
std::string whole(double value) {
  if (!std::isfinite(value)) return "0";
  constexpr double kLimit = 9.0e15;
  return std::to_string(static_cast<long long>(std::clamp(std::trunc(value), -kLimit, kLimit)));
}

// Whole milliseconds since `started`; taken to the microsecond first, so that a sum of
// virtual pauses does not land a hair under a whole number.
std::string elapsedMs(platform::Date started) {
  // A sum of pauses such as 0.29999999999 s rounds to 300000 microseconds and reads as 300 ms,
  // where dropping the fraction directly would give 299.
  const double ms = std::round((platform::Clock::now() - started) * 1e6) / 1e3;
  // A clock that was set back during the reading gives 0, not a negative time.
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

void append(std::vector<Item>& to, std::vector<Item> more) {
  to.insert(to.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
}

// A callback that runs `body` on the reading while it lives.
template <class Body>
auto weakly(PileReading& reading, Body body) {
  return [weak = platform::WeakRef<PileReading>(&reading), body](auto&&... args) {
    if (auto* self = weak.get()) body(*self, std::forward<decltype(args)>(args)...);
  };
}

}  // namespace

// --- Waiting for the open overflow's listing to settle ---

struct PileReading::ListingWait {
  // The keys from before the opening. The wait does not add to them, so every count is the full
  // number of new keys so far and can be compared with the last.
  std::set<std::string> known;
  platform::Date started = 0;
  // Tells a real first count from the starting value of lastCount.
  bool countSeen = false;
  std::size_t lastCount = 0;
  std::function<void()> done;
};

// --- The read under the packed cover and the read by making room ---

struct PileReading::ReadRun {
  std::string why;
  std::function<void()> then;
  platform::Date started = 0;
  // Grows with every step that lists icons, so an icon found on the bar is not collected a second
  // time from the open pile.
  std::set<std::string> known;
  std::vector<Item> collected;
  bool roomMade = false;
  // Set when the room went back early, so that it is not given back twice.
  bool roomGivenBack = false;
  bool pileOpened = false;
};

PileReading::PileReading(Needs needs) : needs_(std::move(needs)) {}

// ----------------------------------------------------------------------------- memory

void PileReading::notePileWalk(bool agentAnswered, bool arrowListed, const std::set<std::string>& unreadBundles) {
  // Icons move under a hide, a sweep, shrunk room or a full-screen app: no baseline then.
  const DodiRerSweep* sweep = needs_.sweep();
  const bool disturbed = needs_.collapsed() || (sweep && (sweep->isSettling() || sweep->isUp())) || needs_.roomHeld() ||
                         needs_.pileBar.heldForFullScreen();
  // Must run once the census has replaced the cache, because the memory pairs this walk with the
  // items standing there now.
  needs_.memory.noteWalk(needs_.cache.items(), pile::PileWalk{agentAnswered, arrowListed, unreadBundles}, disturbed);
}

// Has noteArrowMissing() count missing icons as taken away, which holds only while nothing else
// hides them. That is why a fresh census is taken and the quiet test is made both before and after
// it.
void PileReading::notePileEmptied() {
  const auto quiet = [](PileReading& self) {
    const DodiRerSweep* sweep = self.needs_.sweep();
    return !self.needs_.collapsed() && !(sweep && (sweep->isSettling() || sweep->isUp())) &&
           !self.needs_.pileBar.heldForFullScreen();
  };
  if (!needs_.mac27() || !quiet(*this)) return;
  needs_.census(weakly(*this, [quiet](PileReading& self) {
    // The census may have listed the arrow again, or the bar changed while it walked.
    if (!quiet(self) || self.needs_.memory.arrowOpens()) return;
    self.needs_.memory.noteArrowMissing(self.needs_.cache.items());
  }));
}

void PileReading::pileOpenFoundNothing() {
  const std::optional<std::string> picked = needs_.takePileOpening();
  if (!picked) return;
  const std::string& key = *picked;
  // Comes before apply(), which hands the gone keys on when it picks its icons; the other way
  // round the lost icon would be offered again.
  needs_.memory.noteNotFound(key);
  DodiRerDiag::line("PILEBAR " + PileKey::shown(key) + " could not be found - off the small bar");
  constexpr const char* why = "an icon could not be found";
  if (needs_.pileBar.place()) {
    needs_.pileBar.apply(why);
  } else {
    needs_.pileBar.hide(why);
  }
}

// Finds the cached items whose keys are not yet in `known`, adds those keys to it and passes the
// items to the list. With A and B known and a census of A, B and C, it returns C; a later census
// that also holds D returns D alone.
std::vector<DodiRerBarItem> PileReading::listNewIcons(std::set<std::string>& known, bool pressedHide) {
  const auto& items = needs_.cache.items();
  // Filled in the order of the items, so open[i] is the key of items[i] in the loop below. Two
  // items sharing a new key are both returned.
  std::vector<std::string> open;
  open.reserve(items.size());
  for (const auto& item : items) open.push_back(PileKey::of(item));
  const auto learnedKeys = ApplePileBar::learned(known, open);
  const std::set<std::string> fresh(learnedKeys.begin(), learnedKeys.end());

  std::vector<BarItem> found;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (fresh.contains(open[i])) found.push_back(items[i]);
  }
  known.insert(fresh.begin(), fresh.end());

  needs_.list().listFoundIcons(found, pressedHide);
  return found;
}

void PileReading::notePileStep(const std::string& step, const std::vector<BarItem>& items) {
  std::vector<std::string> listed;
  for (const auto& item : items) listed.push_back(item.displayName + "@" + whole(item.frame.minX()));
  DodiRerDiag::line("PILE under the cover, " + step + ": arrow " + (needs_.memory.arrowOpens() ? "true" : "false") +
                    " " + joined(std::move(listed), false));
}

// ----------------------------------------------------------------------------- the steps

void PileReading::begin() {
  // Set in the caller's own turn, before the work is queued, so a second request made meanwhile
  // already finds a reading under way.
  running_ = true;
  const auto owners = DodiRerIconOwners::iconOwners();
  owners_.insert(owners.begin(), owners.end());
}

void PileReading::holdManager() {
  // Called in the queued turn, not in begin(); what it returns is kept until end() lets it go.
  if (needs_.keepManager) managerHeld_ = needs_.keepManager();
}

void PileReading::end() {
  running_ = false;
  // Let go on a later turn: the continuation runs first, and the manager never ends inside
  // one of its own calls.
  letGoLater(std::move(managerHeld_));
}

void PileReading::endReading(const Run& run) {
  // Ends the reading before the continuation runs, so the continuation may start another one.
  end();
  if (run->then) run->then();
}

void PileReading::afterCensus(std::function<void(PileReading&)> next) {
  // `next` runs after the census, so the cache and the arrow it looks at are those just read.
  needs_.census(weakly(*this, [next = std::move(next)](PileReading& self) { next(self); }));
}

void PileReading::afterPause(double seconds, std::function<void(PileReading&)> next) {
  platform::MainQueue::asyncAfter(seconds, weakly(*this, [next = std::move(next)](PileReading& self) { next(self); }));
}

// Ends the wait when two counts in a row agree and are not zero: 0, 0, 3, 5, 5 settles at the
// fifth. Zero does not settle, as the listing may not have begun, so a pile with nothing new waits
// out the limit. The limit is tested between rounds, so a slow census can overrun it. Teardown
// ends the wait too, and `done` runs in either case.
void PileReading::listingStep(const std::shared_ptr<ListingWait>& wait) {
  if (platform::Clock::now() - wait->started >= kListingLimit - kClockSlack || needs_.tornDown()) {
    wait->done();
    return;
  }
  afterPause(kListingPause, [wait](PileReading& self) {
    self.afterCensus([wait](PileReading& counted) {
      std::vector<std::string> open;
      for (const auto& item : counted.needs_.cache.items()) open.push_back(PileKey::of(item));
      const std::size_t count = ApplePileBar::learned(wait->known, open).size();
      if (wait->countSeen && count == wait->lastCount && count != 0) {
        wait->done();
        return;
      }
      wait->countSeen = true;
      wait->lastCount = count;
      counted.listingStep(wait);
    });
  });
}

void PileReading::finishUnderCover(const Run& run) {
  ListMemory& list = needs_.list();
  const auto& before = list.coveredKeys();
  // Keys covered earlier are kept and the new ones joined to them; the set drops duplicates. These
  // are the items' own list keys, not pile keys.
  std::set<std::string> covered(before.begin(), before.end());
  for (const auto& item : run->collected) covered.insert(item.key);
  list.noteCovered(std::vector<std::string>(covered.begin(), covered.end()));
  noteMayHoldMore(false);
  // The reading moved icons itself, so edges from before it must not serve as a baseline.
  needs_.memory.forgetEdges();
  DodiRerDiag::line("PILE read under the cover (" + run->why + ") in " + elapsedMs(run->started) + " ms, " +
                    (run->roomMade ? "our icons shrunk, " : "") +
                    (run->pileOpened ? "Apple's pile opened: " : "Apple's pile not opened: ") +
                    sortedNames(run->collected));
  endReading(run);
}

void PileReading::underCoverAfterOpen(const Run& run) {
  // Reached whether or not the pile was opened, so room that was made and not yet returned goes
  // back on both ways.
  if (run->roomMade && !run->roomGivenBack) needs_.giveBackRoom("the read under the cover is done");
  finishUnderCover(run);
}

void PileReading::underCoverOpenPile(const Run& run) {
  // The arrow is asked first, so no opening is tried without one. A failed opening still goes on
  // to give back the room.
  if (!needs_.memory.arrowOpens() || !needs_.openPile()) {
    underCoverAfterOpen(run);
    return;
  }
  run->pileOpened = true;
  // The wait gets a copy of the known keys. If it shared them and marked icons as known,
  // listNewIcons() would find nothing left to collect.
  waitForOpenPileListing(run->known, weakly(*this, [run](PileReading& self) {
                           auto found = self.listNewIcons(run->known, false);
                           self.notePileStep("pile open", found);
                           // Comes after the log line because it moves the items out of `found`.
                           append(run->collected, std::move(found));
                           (void)self.needs_.closePileIfOpen("it was read");
                           // Gives the overflow time to close before our icons take their width
                           // back.
                           self.afterPause(kAfterReadClosePause,
                                           [run](PileReading& later) { later.underCoverAfterOpen(run); });
                         }));
}

// Gathers in stages: first what came back when the sweep went down, then what fits once our icons
// shrink, and last what only the open pile shows. It stops as soon as a census no longer lists the
// arrow, since nothing is left to open.
void PileReading::underCoverAfterSweep(const Run& run) {
  run->collected = listNewIcons(run->known, false);
  notePileStep("sweep down", run->collected);
  if (!needs_.memory.arrowOpens()) {
    finishUnderCover(run);
    return;
  }
  run->roomMade = needs_.makeRoom(false);
  if (!run->roomMade) {
    underCoverOpenPile(run);
    return;
  }
  // The census has to wait for the shrunk icons to settle, or it would still read the old bar.
  afterPause(kRoomPause, [run](PileReading& self) {
    self.afterCensus([run](PileReading& shrunk) {
      auto found = shrunk.listNewIcons(run->known, false);
      shrunk.notePileStep("our icons shrunk", found);
      append(run->collected, std::move(found));
      if (!shrunk.needs_.memory.arrowOpens()) {
        // The room took the arrow away: everything hidden is on the bar now.
        shrunk.needs_.giveBackRoom("the read under the cover is done");
        run->roomGivenBack = true;
        shrunk.finishUnderCover(run);
        return;
      }
      shrunk.underCoverOpenPile(run);
    });
  });
}

void PileReading::finishMakingRoom(const Run& run) {
  // Unlike the reading under the cover, this one adds no covered keys.
  noteMayHoldMore(false);
  needs_.memory.forgetEdges();
  DodiRerDiag::line("PILE read making room in " + elapsedMs(run->started) + " ms: " + sortedNames(run->collected));
  endReading(run);
}

// After the room is given back the arrow takes a moment to return; four looks at most.
void PileReading::lookForArrowBack(const Run& run, int look) {
  afterPause(kArrowLookPause, [run, look](PileReading& self) {
    self.afterCensus([run, look](PileReading& looked) {
      const bool arrowBack = DodiRerBarGeometry::dodiRerAgentGeometry().overflowFrame.has_value();
      // Looks are numbered from 0, so look 3 is the fourth and last: four pauses of 0.3 s, 1.2 s
      // in all plus the censuses. After that the reading ends even without the arrow.
      if (arrowBack || look + 1 >= kArrowLooks) {
        looked.finishMakingRoom(run);
        return;
      }
      looked.lookForArrowBack(run, look + 1);
    });
  });
}

void PileReading::makingRoomGiveBack(const Run& run) {
  // Without room made there is nothing to return and no arrow to wait for.
  if (!run->roomMade) {
    finishMakingRoom(run);
    return;
  }
  needs_.giveBackRoom("the full pile's read is done");
  lookForArrowBack(run, 0);
}

void PileReading::makingRoomOpenPile(const Run& run) {
  // A refused opening still passes through makingRoomGiveBack(), so the room is not left held.
  if (!needs_.openPile()) {
    makingRoomGiveBack(run);
    return;
  }
  waitForOpenPileListing(run->known, weakly(*this, [run](PileReading& self) {
                           append(run->collected, self.listNewIcons(run->known, false));
                           (void)self.needs_.closePileIfOpen("it was read");
                           self.afterPause(kAfterReadClosePause,
                                           [run](PileReading& later) { later.makingRoomGiveBack(run); });
                         }));
}

// ----------------------------------------------------------------------------- the readings

void PileReading::readApplePile(const std::string& why, bool pressedHide, bool listWaits,
                                std::function<void()> then) {
  const DodiRerSweep* sweep = needs_.sweep();
  const bool sweepSettling = sweep && sweep->isSettling();
  // `then` runs even when no reading takes place, and at once, inside the caller's turn. Callers
  // must be ready for that and cannot take it as proof that the pile was read.
  if (!needs_.mac27() || needs_.tornDown() || running() || sweepSettling) {
    if (then) then();
    return;
  }
  // Marked at the start, so a reading that meets no arrow or cannot open the pile counts as well.
  markReadThisRun();
  begin();
  platform::MainQueue::async(weakly(*this, [why, pressedHide, listWaits, then = std::move(then)](PileReading& self) {
    self.holdManager();
    // end() goes before `then`, so that the continuation may ask for a new reading.
    self.readOpenPile(why, pressedHide, listWaits, weakly(self, [then](PileReading& read) {
                        read.end();
                        if (then) then();
                      }));
  }));
}

void PileReading::readOpenPile(const std::string& why, bool pressedHide, bool listWaits, std::function<void()> done) {
  if (!done) done = [] {};
  // The census comes first so that the arrow and the known keys are current. Keys taken from an
  // older cache would let icons that merely joined the bar pass for hidden ones.
  afterCensus([why, pressedHide, listWaits, done = std::move(done)](PileReading& self) {
    // No arrow in the last census: nothing to open, and nothing is written.
    if (!self.needs_.memory.arrowOpens() || self.needs_.tornDown()) {
      done();
      return;
    }
    // Shared because two later steps need it: the wait takes a copy, and listNewIcons() then adds
    // to the original after this function has returned.
    auto known = std::make_shared<std::set<std::string>>(pileKeysOf(self.needs_.cache.items()));
    const platform::Date started = platform::Clock::now();
    if (!self.needs_.openPile()) {
      done();
      return;
    }
    self.waitForOpenPileListing(
        *known, weakly(self, [why, pressedHide, listWaits, done, known, started](PileReading& read) {
          const auto found = read.listNewIcons(*known, pressedHide);
          read.noteMayHoldMore(!found.empty());

          // Judged before the pile is closed, on the items of the last census taken while it was
          // open.
          read.noteLooksFull(ApplePileLogic::looksFull(read.needs_.cache.items()));

          std::vector<std::string> listed;
          for (const auto& item : found) {
            listed.push_back(item.displayName + "@" + whole(item.frame.minX()) + ".." + whole(item.frame.maxX()));
          }
          DodiRerDiag::line("PILE read (" + why + ") in " + elapsedMs(started) + " ms: " +
                            (listed.empty() ? std::string("nothing listed") : joined(std::move(listed), true)));
          read.needs_.memory.forgetEdges();

          // A list waiting on this read opens at once; otherwise the overflow gets time to close.
          if (read.needs_.closePileIfOpen("it was read") && !listWaits) {
            read.afterPause(kAfterClosePause, [done](PileReading&) { done(); });
            return;
          }
          done();
        }));
  });
}

void PileReading::waitForOpenPileListing(std::set<std::string> known, std::function<void()> done) {
  auto wait = std::make_shared<ListingWait>();
  wait->known = std::move(known);
  wait->started = platform::Clock::now();
  wait->done = done ? std::move(done) : [] {};
  listingStep(wait);
}

void PileReading::readPileUnderCover(const std::string& why, std::function<void()> then) {
  const DodiRerSweep* sweep = needs_.sweep();
  const bool underPackedCover =
      needs_.mac27() && needs_.collapsed() && sweep && !sweep->isSettling() && needs_.packedCoverShown();
  // Every other situation falls back to the plain reading. If a reading is already running, that
  // one merely runs `then`.
  if (!underPackedCover || running() || needs_.roomHeld()) {
    readApplePile(why, false, false, std::move(then));
    return;
  }
  markReadThisRun();
  begin();
  auto run = std::make_shared<ReadRun>();
  run->why = why;
  run->then = std::move(then);
  platform::MainQueue::async(weakly(*this, [run](PileReading& self) {
    self.holdManager();
    run->started = platform::Clock::now();
    self.afterCensus([run](PileReading& read) {
      // Taken while the sweep is still up, so the icons that return when it goes down count as
      // new.
      run->known = pileKeysOf(read.needs_.cache.items());
      // Asked for again because the sweep may have ended or changed since the reading was queued.
      DodiRerSweep* raised = read.needs_.sweep();
      if (!raised || !raised->isUp()) {
        read.underCoverAfterSweep(run);
        return;
      }
      // What the sweep pushed into the pile comes back onto the bar, under the cover.
      raised->down("reading what is hidden");
      // Both the pause and the second census are needed: the cache still shows the bar as it was
      // with the sweep up.
      read.afterPause(kSweepDownPause, [run](PileReading& later) {
        later.afterCensus([run](PileReading& down) { down.underCoverAfterSweep(run); });
      });
    });
  }));
}

void PileReading::readPileMakingRoom(std::function<void()> then) {
  // Cleared before the guard, so the note is used up even when the reading is refused.
  noteLooksFull(false);
  // The opposite case to the reading under the cover: this one works on an open bar and, under a
  // hide, just runs `then`.
  if (!needs_.mac27() || !needs_.memory.arrowOpens() || needs_.collapsed() || running() || needs_.roomHeld()) {
    if (then) then();
    return;
  }
  begin();
  auto run = std::make_shared<ReadRun>();
  run->then = std::move(then);
  platform::MainQueue::async(weakly(*this, [run](PileReading& self) {
    self.holdManager();
    run->started = platform::Clock::now();
    self.afterCensus([run](PileReading& read) {
      run->known = pileKeysOf(read.needs_.cache.items());
      run->roomMade = read.needs_.makeRoom(true);
      if (!run->roomMade) {
        read.makingRoomOpenPile(run);
        return;
      }
      read.afterPause(kRoomPause, [run](PileReading& later) {
        later.afterCensus([run](PileReading& shrunk) {
          // Icons that the extra room brought onto the bar are taken first, so the open pile adds
          // only the rest.
          append(run->collected, shrunk.listNewIcons(run->known, false));
          shrunk.makingRoomOpenPile(run);
        });
      });
    });
  }));
}

void PileReading::learnPileSoon() {
  // Each call queues a census of its own. Teardown is tested when the delay is over, not when the
  // call is made.
  platform::MainQueue::asyncAfter(kLearnDelay, weakly(*this, [](PileReading& self) {
                                    if (self.needs_.tornDown()) return;
                                    // The census tells the pile memory what the overflow holds now.
                                    self.needs_.census([] {});
                                  }));
}
