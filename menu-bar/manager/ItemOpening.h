#pragma once

#include "menu-bar/manager/ItemOpeningRecords.h"
#include "platform/WeakRef.h"

#include <functional>
#include <optional>
#include <string>
#include <sys/types.h>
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
// bar back afterwards. Each opening has a generation; a look of an older one stops. Made and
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
    const PileBar& pileBar;
    const PileRoom& room;
    // The hide is on.
    std::function<bool()> collapsed;
    // The pile key of the item the pile bar picked, kept until the press (shared with the pile).
    std::optional<std::string>& pileOpening;
    // The sweep spacer while there is one, and the re-sweep armed once it was lowered.
    std::function<DodiRerSweep*()> sweep;
    std::function<void()> armResweep;
    // Below 27 the hidden icons are shown first.
    std::function<void()> reveal;
    // Room on the bar by shrinking our icons (`uncovered`: with the bar revealed), and given back.
    std::function<bool(bool uncovered)> makeRoom;
    std::function<void(const std::string& why)> giveBackRoom;
    // The system's overflow pressed open; whether it was asked to open.
    std::function<bool()> openPile;
    std::function<bool(const std::string& why)> closePileIfOpen;
    std::function<void()> armRecollapse;
    std::function<void()> armPileClose;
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
  // One look for the item. `opening` is the generation of the opening the look belongs to
  // (none: the current one); a look of an older opening stops.
  void pressWhenOnScreen(const std::string& bundleID, const std::optional<std::string>& detail,
                         const std::optional<std::string>& identifier, std::optional<double> recordedMinX, int attempt,
                         std::optional<int> opening = std::nullopt);
  // Whether the census, the pile memory and the pile bar know several icons of the owner.
  [[nodiscard]] bool ownerHasOtherIcons(const std::string& bundleID) const;
  [[nodiscard]] std::vector<ForeignOnMain> foreignOnMain() const;
  // Tells the broadcast that an item opened from under the chevron while a cover is shown.
  void noteOpenedUnderChevron(const std::string& bundleID);

  // Raised by every opening; its scheduled looks carry it.
  [[nodiscard]] int generation() const { return generation_; }
  [[nodiscard]] bool pileOpenedForItem() const { return pileOpenedForItem_; }
  [[nodiscard]] bool roomTriedForItem() const { return roomTriedForItem_; }
  [[nodiscard]] int roomLooksLeft() const { return roomLooksLeft_; }

  // Tests start from a look after the overflow was opened.
  void setPileOpenedForItemForTesting(bool opened) { pileOpenedForItem_ = opened; }
  void setPileOpenedByOpeningForTesting(int opening) { pileOpenedByOpening_ = opening; }

  platform::Lifetime& lifetime() { return lifetime_; }

 private:
  // The press and what follows it; `attempt` only names the look in the log.
  void press(const DodiRerResolution& found, const std::string& bundleID, const std::optional<std::string>& detail,
             int attempt);
  void giveUp();

  Needs needs_;
  int generation_ = 0;
  // The opening that opened the system's overflow (0: none).
  int pileOpenedByOpening_ = 0;
  bool pileOpenedForItem_ = false;
  bool roomTriedForItem_ = false;
  int roomLooksLeft_ = 0;
  platform::Lifetime lifetime_;
};
