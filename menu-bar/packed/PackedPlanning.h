#pragma once

#include "menu-bar/census/DodiRerBarItem.h"
#include "menu-bar/packed/DodiRerTightCoverPlan.h"
#include "menu-bar/packed/TightInputsPlan.h"
#include "menu-bar/replay/DrawnIconRecords.h"
#include "platform/Geometry.h"
#include "platform/Screen.h"
#include "platform/Time.h"

#include <cstdint>
#include <functional>
#include <map>
#include <utility>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

class ListMemory;
namespace platform {
class StatusButton;
}

// The packed cover's request: which display, where the covered stretch starts, every item on it
// with where a press on its drawn copy goes, and what the shown cover ends up hiding. Made and
// owned by the manager, which passes in what the planning needs of the hide, the census, the
// away wait and the sweep; main thread only.
class PackedPlanning {
 public:
  // One of the program's own status buttons and its frame in global points.
  struct OwnButton {
    std::string label;
    platform::StatusButton* button = nullptr;
    platform::Rect frame;
  };

  // What the planning needs of the manager.
  struct Needs {
    std::function<bool()> barAwayOnOtherScreen;
    // The display of the chevron's window, for a bar away on another display.
    std::function<std::optional<platform::Screen>()> chevronScreen;
    std::function<double()> frontmostMenusMaxX;
    std::function<pid_t()> ownPID;
    // When our icons were first seen on a display's bar, and forgetting it.
    std::function<platform::Date(std::uint32_t display, platform::Date now)> seenAwaySince;
    std::function<void()> forgetSeenAway;
    std::function<void(platform::TimeInterval maxAge)> refreshCacheIfStale;
    std::function<const std::vector<DodiRerBarItem>&()> barItems;
    std::function<std::vector<std::string>()> ownIconsInApplePile;
    std::function<std::vector<OwnButton>()> ownButtons;
    std::function<const std::map<std::string, replay::TightRoute>&()> drawnRoutes;
    // The sweep is settling or up: items may come back under the cover.
    std::function<bool()> sweepMoving;
    std::function<ListMemory&()> listMemory;
  };

  explicit PackedPlanning(Needs needs);
  ~PackedPlanning();
  PackedPlanning(const PackedPlanning&) = delete;
  PackedPlanning& operator=(const PackedPlanning&) = delete;

  // Where the front application's menus end; the widest regular application's end when the bar's
  // owner shows none; 0 when nothing is known.
  [[nodiscard]] double planMenusMaxX() const;
  // The request for a packed cover of the bar as it stands, or none (with a log line saying why),
  // also while our icons may still be moving to another display.
  [[nodiscard]] std::optional<packed::TightInputsPlan> tightInputs();
  // Records which other applications' items the shown packed cover hides.
  void noteCovered(const DodiRerTightCoverPlan::Layout& layout);

  // The last plan was refused because the bar seemed to be moving between displays.
  [[nodiscard]] bool lastPlanRefusedMidMove() const { return lastPlanRefusedMidMove_; }
  // The items the last plan found stacked on the system's overflow arrow.
  [[nodiscard]] const std::vector<std::string>& lastPlanStackedInPile() const { return lastPlanStackedInPile_; }
  void setLastPlanRefusedMidMoveForTesting(bool refused) { lastPlanRefusedMidMove_ = refused; }
  void setLastPlanStackedInPileForTesting(std::vector<std::string> keys) { lastPlanStackedInPile_ = std::move(keys); }

 private:
  Needs needs_;
  bool lastPlanRefusedMidMove_ = false;
  std::vector<std::string> lastPlanStackedInPile_;
};
