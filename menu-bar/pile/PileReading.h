#pragma once

#include "menu-bar/census/DodiRerBarItem.h"
#include "menu-bar/manager/ManagerHold.h"
#include "platform/WeakRef.h"

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class BarItemCache;
class DodiRerSweep;
class ListMemory;
class PileBar;
class PileMemory;

// What the manager learns of the system's overflow (the pile): what each census tells the pile
// memory, the icons a reading newly found, and the readings themselves. The system cannot be
// asked what the overflow holds, so each reading makes the hidden icons appear in our own census
// (the overflow opened, the sweep lowered, our icons shrunk) and takes what was not there before.
// One reading at a time (`running()`); it is cleared just before the reading's continuation runs,
// so the continuation may start the next one. A reading holds the manager weakly until its first
// step, which ends it at once, without its continuation, when the manager is gone; from then on
// it keeps the manager alive until it ends. Made and owned by the manager, which passes
// in what the reading needs of the hide, the census, the sweep, the room and the cover; main
// thread only.
class PileReading {
 public:
  using BarItem = DodiRerBarItem;

  // What the reading needs of the manager.
  struct Needs {
    std::function<bool()> mac27;
    std::function<bool()> tornDown;
    std::function<bool()> collapsed;
    // The sweep spacer while there is one.
    std::function<DodiRerSweep*()> sweep;
    // Room made for an item in the pile is held until the bar settled after its give-back.
    std::function<bool()> roomHeld;
    // A packed cover is shown.
    std::function<bool()> packedCoverShown;
    const BarItemCache& cache;
    PileMemory& memory;
    PileBar& pileBar;
    // The list memory is made after the reading.
    std::function<ListMemory&()> list;
    // The pile key of the item the pile bar picked, taken from the opening (none: no such item).
    std::function<std::optional<std::string>()> takePileOpening;
    // A census off the main thread; `done` runs when it ends (not once the manager is gone).
    std::function<void(std::function<void()> done)> census;
    // Room on the bar by shrinking our icons (`uncovered`: with the bar revealed), and given back.
    std::function<bool(bool uncovered)> makeRoom;
    std::function<void(const std::string& why)> giveBackRoom;
    // The system's overflow pressed open or closed; whether it was asked to.
    std::function<bool()> openPile;
    std::function<bool(const std::string& why)> closePileIfOpen;
    // A strong hold on the manager, taken by a reading at its first step.
    std::function<ManagerHold()> keepManager;
  };

  explicit PileReading(Needs needs);
  PileReading(const PileReading&) = delete;
  PileReading& operator=(const PileReading&) = delete;

  // --- What each census and each opening tells the pile memory ---
  // Told by every census on 27 right after the cache is replaced.
  void notePileWalk(bool agentAnswered, bool arrowListed, const std::set<std::string>& unreadBundles);
  // The arrow went missing from the bar: remembered icons of running applications that a fresh
  // census does not list were taken away by their applications.
  void notePileEmptied();
  // A pick on the pile bar whose item was not found: off the small bar.
  void pileOpenFoundNothing();

  // --- Readings ---
  // Reads the system's overflow, then runs `then`.
  void readApplePile(const std::string& why, bool pressedHide, bool listWaits, std::function<void()> then);
  // The same, reading under the packed cover while it is up.
  void readPileUnderCover(const std::string& why, std::function<void()> then);
  void readPileMakingRoom(std::function<void()> then);
  // A census 0.6 s from now, so the pile memory learns what an opening left in the overflow.
  void learnPileSoon();
  // Censuses 0.1 s apart until two in a row list the same non-zero number of keys outside
  // `known`, or about 1.5 s have passed.
  void waitForOpenPileListing(std::set<std::string> known, std::function<void()> done);
  // The cache's items whose pile keys are not in `known` (which grows by them); lists the ones
  // the drop-down may take, Hide bringing back those the user removed.
  std::vector<BarItem> listNewIcons(std::set<std::string>& known, bool pressedHide);

  // --- What the readings left ---
  [[nodiscard]] bool running() const { return running_; }
  [[nodiscard]] bool readThisRun() const { return readThisRun_; }
  // Whether `owner` already had icons when a read began; a newer owner is worth a fresh read.
  [[nodiscard]] bool ownerKnown(const std::string& owner) const { return owners_.contains(owner); }
  [[nodiscard]] bool ownersEmpty() const { return owners_.empty(); }
  [[nodiscard]] bool mayHoldMore() const { return mayHoldMore_; }
  [[nodiscard]] bool looksFull() const { return looksFull_; }

  void markReadThisRun() { readThisRun_ = true; }
  void noteMayHoldMore(bool may) { mayHoldMore_ = may; }
  void noteLooksFull(bool full) { looksFull_ = full; }

  // Tests start from a read in flight or a run whose first read is still owed.
  void setRunningForTesting(bool running) { running_ = running; }
  void setReadThisRunForTesting(bool read) { readThisRun_ = read; }

  platform::Lifetime& lifetime() { return lifetime_; }

 private:
  struct ListingWait;
  struct ReadRun;
  using Run = std::shared_ptr<ReadRun>;

  // Opens the overflow, takes what newly appeared and closes it; `done` runs at the end, also
  // when nothing could be read (not once the reading is gone).
  void readOpenPile(const std::string& why, bool pressedHide, bool listWaits, std::function<void()> done);
  // One step of the read under the packed cover, for the log.
  void notePileStep(const std::string& step, const std::vector<BarItem>& items);
  // A reading begins with the icon owners known now; ends when its continuation is due.
  void begin();
  // The reading's first step: from here on the manager is kept alive until the reading ends.
  void holdManager();
  void end();
  void endReading(const Run& run);
  // A census, or a pause, then `next` (not once the reading is gone).
  void afterCensus(std::function<void(PileReading&)> next);
  void afterPause(double seconds, std::function<void(PileReading&)> next);
  void listingStep(const std::shared_ptr<ListingWait>& wait);
  // The read under the packed cover, step by step.
  void underCoverAfterSweep(const Run& run);
  void underCoverOpenPile(const Run& run);
  void underCoverAfterOpen(const Run& run);
  void finishUnderCover(const Run& run);
  // The read by making room, step by step.
  void makingRoomOpenPile(const Run& run);
  void makingRoomGiveBack(const Run& run);
  void lookForArrowBack(const Run& run, int look);
  void finishMakingRoom(const Run& run);

  Needs needs_;
  bool running_ = false;
  bool readThisRun_ = false;
  std::set<std::string> owners_;
  bool mayHoldMore_ = false;
  bool looksFull_ = false;
  // The running reading's hold on the manager.
  ManagerHold managerHeld_;
  platform::Lifetime lifetime_;
};
