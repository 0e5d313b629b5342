#pragma once

#include "menu-bar/census/DodiRerBarItem.h"
#include "menu-bar/chevron/HiddenIconStripView.h"
#include "menu-bar/pile/PileRecords.h"
#include "platform/Screen.h"
#include "platform/Time.h"
#include "platform/WeakRef.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class ApplePileBarController;
class PileMemory;

// The small bar under the shielded overflow arrow as the manager shows it: where it goes, which
// cells it shows (remembered icons the bar lacks, our own icons in the pile, the button to the
// pile itself), when it reads the bar again and when it comes down. Made and owned by the
// manager, which passes in what the bar needs of the hide, the census and the pile's reading;
// main thread only.
class PileBar {
 public:
  // What the pile bar needs of the manager.
  struct Needs {
    std::function<bool()> mac27;
    std::function<bool()> tornDown;
    std::function<bool()> hideArmed;
    std::function<bool()> collapsed;
    // The shielded arrow's frame; none without a cover or a shield.
    std::function<std::optional<platform::Rect>()> shieldFrame;
    // The screen the shield is on, for an arrow under no numbered screen.
    std::function<std::optional<platform::Screen>()> shieldScreen;
    // Whether our chevron sits in the system's overflow.
    std::function<bool()> chevronInPile;
    // The cells of our own icons in the overflow, keyed "own:" + name.
    std::function<std::vector<std::pair<std::string, HiddenIconStripView::Cell>>()> ownCells;
    // The census's items as they stand.
    std::function<const std::vector<DodiRerBarItem>&()> cache;
    const PileMemory* memory = nullptr;
    // Whether the pile was neither read this run nor is being read.
    std::function<bool()> firstReadOwed;
    // Reads the system's overflow, then runs `then`.
    std::function<void(std::function<void()> then)> readPile;
    // A census off the main thread; `done` runs when it ends.
    std::function<void(std::function<void()> done)> census;
    // Opens one item the bar shows.
    std::function<void(const DodiRerBarItem&)> openItem;
    // Opens the system's overflow itself.
    std::function<void()> openPile;
  };

  explicit PileBar(Needs needs);
  ~PileBar();
  PileBar(const PileBar&) = delete;
  PileBar& operator=(const PileBar&) = delete;

  // Where the bar goes; none when it must not show. Notes a full-screen hold.
  [[nodiscard]] std::optional<pile::PileBarPlace> place();
  // Shows the bar as the memory and the census have it, or takes it down without a place.
  void apply(const std::string& why);
  // The same after a census when `walk`; a census already walking applies the bar when it ends.
  void refresh(const std::string& why, bool walk);
  void hide(const std::string& why);
  // The chevron went into the pile or came back: the bar stands in for it under the hide.
  void followChevron(bool chevronInPile);
  // Ends a full-screen hold; whether there was one.
  bool endFullScreenHold() { return std::exchange(heldForFullScreen_, false); }
  // The census that fed the bar ran at `at`.
  void noteWalkedAt(platform::Date at) { walkedAt_ = at; }

  // The bar's window; none before it first showed.
  [[nodiscard]] ApplePileBarController* controller() const { return controller_.get(); }
  [[nodiscard]] bool forControl() const { return forControl_; }
  [[nodiscard]] bool heldForFullScreen() const { return heldForFullScreen_; }
  [[nodiscard]] const std::vector<DodiRerBarItem>& cellItems() const { return cellItems_; }
  [[nodiscard]] bool walkInFlight() const { return walkInFlight_; }
  [[nodiscard]] platform::Date walkedAt() const { return walkedAt_; }
  [[nodiscard]] const std::string& lastLine() const { return lastLine_; }

  void setControllerForTesting(std::unique_ptr<ApplePileBarController> controller);
  void setHeldForFullScreenForTesting(bool held) { heldForFullScreen_ = held; }
  void setCellItemsForTesting(std::vector<DodiRerBarItem> items) { cellItems_ = std::move(items); }
  void setLastLineForTesting(std::string line) { lastLine_ = std::move(line); }

  platform::Lifetime& lifetime() { return lifetime_; }

 private:
  void noteLine(const std::string& line);
  // One cell per item, each opening its item; remembers the items.
  std::vector<HiddenIconStripView::Cell> cells(const std::vector<DodiRerBarItem>& items);
  // The last cell, which opens the system's overflow itself.
  HiddenIconStripView::Cell moreCell();

  Needs needs_;
  std::unique_ptr<ApplePileBarController> controller_;
  std::string lastLine_;
  bool forControl_ = false;
  bool heldForFullScreen_ = false;
  std::vector<DodiRerBarItem> cellItems_;
  bool walkInFlight_ = false;
  platform::Date walkedAt_ = platform::kDistantPast;
  platform::Lifetime lifetime_;
};
