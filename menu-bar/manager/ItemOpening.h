#pragma once

#include "menu-bar/manager/ClickWatch.h"
#include "menu-bar/manager/ItemOpeningRecords.h"
#include "platform/WeakRef.h"

#include <functional>
#include <optional>
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

class BarItemCache;
class DodiRerSweep;
class PileBar;
class PileMemory;
class PileRoom;
struct DodiRerResolution;
namespace platform {
class StatusItem;
}

// Opening an item hidden in the system's overflow (or, below 27, behind the hide): bring it where
// it can be reached, look for it until it stands on the screen, press it, and arm what puts the
// bar back afterwards (the re-hide below 27, closing the overflow). Openings share their state:
// a newer one resets it at its first look and an earlier one's looks go on against it. Made and
// owned by the manager, which passes in what the opening needs of the hide, the sweep, the room
// and the pile; main thread only.
class ItemOpening {
 public:
  using ForeignOnMain = opening::ForeignOnMain;

  // What the opening needs of the manager.
  struct Needs {
    std::function<bool()> mac27;
    pid_t ownPID = 0;
    // The readings that tell whether an owner has several icons; they outlive the opening.
    const BarItemCache& cache;
    const PileMemory& pileMemory;
    PileBar& pileBar;
    const PileRoom& room;
    // The hide is on.
    std::function<bool()> collapsed;
    // The sweep spacer while there is one, and the re-sweep armed once it was lowered.
    std::function<DodiRerSweep*()> sweep;
    std::function<void()> armResweep;
    std::function<bool()> resweepArmed;
    // Below 27 the hidden icons are shown first.
    std::function<void()> reveal;
    // Below 27 the icons are hidden again once the user dealt with the opened item.
    std::function<void()> hide;
    // Room on the bar by shrinking our icons (`uncovered`: with the bar revealed), and given back.
    std::function<bool(bool uncovered)> makeRoom;
    std::function<void(const std::string& why)> giveBackRoom;
    // The system's overflow pressed open; whether it was asked to open.
    std::function<bool()> openPile;
    std::function<void()> learnPileSoon;
    std::function<void()> pileOpenFoundNothing;
    // A packed or plain cover is shown, and the chevron's status item.
    std::function<bool()> coverShown;
    std::function<platform::StatusItem*()> chevron;
  };

  explicit ItemOpening(Needs needs);
  ItemOpening(const ItemOpening&) = delete;
  ItemOpening& operator=(const ItemOpening&) = delete;

  // Brings a hidden item where it can be reached and presses it. `fromPileBar` says the pile
  // bar's cell picked it (its pile key is then noted in `pileOpening`).
  void openItem(const std::string& bundleID, const std::optional<std::string>& detail,
                const std::optional<std::string>& identifier, std::optional<double> recordedMinX, bool fromPileBar);
  // One look for the item; look 0 starts an opening's state afresh.
  void pressWhenOnScreen(const std::string& bundleID, const std::optional<std::string>& detail,
                         const std::optional<std::string>& identifier, std::optional<double> recordedMinX, int attempt);
  // Whether the census, the pile memory and the pile bar know several icons of the owner.
  [[nodiscard]] bool ownerHasOtherIcons(const std::string& bundleID) const;
  [[nodiscard]] std::vector<ForeignOnMain> foreignOnMain() const;
  // Tells the broadcast that an item opened from under the chevron while a cover is shown.
  void noteOpenedUnderChevron(const std::string& bundleID);
  // The re-hide after an opening below 27: the next mouse-up in another application, or 10 s.
  void armRecollapse();
  // Closes the system's overflow once the opened item was dealt with: the next click in another
  // application, or 10 s.
  void armPileClose();
  // Presses the system's overflow closed when it is open; whether it was asked to close.
  bool closeApplePileIfOpen(const std::string& why);

  [[nodiscard]] const ClickWatch& recollapseWatch() const { return recollapseWatch_; }
  [[nodiscard]] const ClickWatch& pileCloseWatch() const { return pileCloseWatch_; }
  // The pile key of the item the pile bar picked, kept until the press.
  [[nodiscard]] const std::optional<std::string>& pileOpening() const { return pileOpening_; }
  // The pile key, once: the pile's reading notes the item as not found.
  std::optional<std::string> takePileOpening() { return std::exchange(pileOpening_, std::nullopt); }
  void forgetPileOpening() { pileOpening_.reset(); }

  [[nodiscard]] bool pileOpenedForItem() const { return pileOpenedForItem_; }
  [[nodiscard]] bool roomTriedForItem() const { return roomTriedForItem_; }
  [[nodiscard]] int roomLooksLeft() const { return roomLooksLeft_; }

  // Tests start from a look after the overflow was opened.
  void setPileOpenedForItemForTesting(bool opened) { pileOpenedForItem_ = opened; }
  void setPileOpeningForTesting(std::optional<std::string> key) { pileOpening_ = std::move(key); }

  platform::Lifetime& lifetime() { return lifetime_; }

 private:
  // The press and what follows it; `attempt` only names the look in the log.
  void press(const DodiRerResolution& found, const std::string& bundleID, const std::optional<std::string>& detail,
             int attempt);
  void giveUp();

  Needs needs_;
  bool pileOpenedForItem_ = false;
  bool roomTriedForItem_ = false;
  int roomLooksLeft_ = 0;
  std::optional<std::string> pileOpening_;
  ClickWatch recollapseWatch_;
  ClickWatch pileCloseWatch_;
  platform::Lifetime lifetime_;
};
