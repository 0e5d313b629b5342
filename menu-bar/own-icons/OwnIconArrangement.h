#pragma once

#include "menu-bar/census/DodiRerBarItem.h"
#include "menu-bar/manager/ItemOpeningRecords.h"
#include "menu-bar/own-icons/OwnIconRecords.h"
#include "platform/Screen.h"
#include "platform/Time.h"
#include "platform/WeakRef.h"

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace platform {
class WorkItem;
}

// What the application's arrangement of our own icons asks of the bar: where the chevron
// stands, which other icons share the main bar, whether and where a first arrangement would put
// ours, and the start of a re-home run that the sweep and the cover wait for. Made and owned by
// the manager, which passes in what the queries need of the census, the hide and the sweep;
// main thread only.
class OwnIconArrangement {
 public:
  // What the queries need of the manager.
  struct Needs {
    std::function<bool()> mac27;
    // The screen of the chevron's window; none while it has no window.
    std::function<std::optional<platform::Screen>()> chevronScreen;
    std::function<bool()> barAwayOnOtherScreen;
    // The census's items as they are, and a fresh census.
    std::function<const std::vector<DodiRerBarItem>&()> barItems;
    std::function<void()> refreshCache;
    std::function<std::vector<opening::ForeignOnMain>()> foreignOnMain;
    // When the user last revealed the bar by hand.
    std::function<platform::Date()> userRevealedAt;
    // The defaults key of the items the user listed.
    std::function<std::string()> listMembersKey;
    // The sweep waits for the run until `cap` ends it; our icons move, and have moved.
    std::function<void(platform::Date now, std::shared_ptr<platform::WorkItem> cap)> noteRehomeRun;
    std::function<void()> ownIconsWillMove;
    std::function<void()> ownIconsMoved;
    // Our own status buttons and their frames now.
    std::function<std::vector<ownicons::OwnIconButton>()> ownIconButtons;
  };

  explicit OwnIconArrangement(Needs needs);
  ~OwnIconArrangement();
  OwnIconArrangement(const OwnIconArrangement&) = delete;
  OwnIconArrangement& operator=(const OwnIconArrangement&) = delete;

  // The chevron stands on the first screen's bar and the bar is not away on another display.
  [[nodiscard]] bool arrowOnMainBar() const;
  // The keys of the main bar's foreign items from the cache as it is; none while it is empty.
  [[nodiscard]] std::optional<std::set<std::string>> mainBarForeignKeysCached() const;
  // Where a first arrangement would place our icons from; none before 27 or without trust.
  std::optional<double> firstArrangeTarget(double ownMinX);
  bool iconsWantArrange(double ownMinX, const std::vector<std::string>& layout);
  // A re-home run of our icons starts: the sweep and the cover wait, at most 90 s.
  void rehomeRunStarts();
  // Nothing when our status items look placed; else what is misplaced, for the log.
  [[nodiscard]] std::optional<std::string> ownIconsUnplaced() const;

  platform::Lifetime& lifetime() { return lifetime_; }

 private:
  Needs needs_;
  platform::Lifetime lifetime_;
};
