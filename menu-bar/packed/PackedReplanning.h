#pragma once

#include "menu-bar/packed/TightCoverGap.h"
#include "menu-bar/replay/DrawnIconRecords.h"
#include "platform/Geometry.h"
#include "platform/Time.h"
#include "platform/WeakRef.h"

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

class HideRetries;
class PackedRefreshes;
class PackedRefusals;

// Keeping a shown packed cover current: the re-plan runs and what they do with the answer, the
// checks an activation makes (menus or items reaching under the cover, items that moved, the
// backdrop) and the re-plan when our icons come back onto the bar outside the picture. Made
// and owned by the manager, which passes in what the re-planning needs of the hide, the cover,
// the sweep and the other packed families; main thread only.
class PackedReplanning {
 public:
  // What the re-planning needs of the manager.
  struct Needs {
    std::function<bool()> mac27;
    std::function<bool()> collapsed;
    std::function<void(bool inFlight)> setTightInFlight;
    // Tries the packed cover; `done` learns whether it went up.
    std::function<void(std::function<void(bool)> done)> collapseTight;
    std::function<bool()> packedLayoutShowing;
    // Where the shown packed cover starts; asked only while it shows.
    std::function<double()> packedCoverMinX;
    std::function<bool()> barAwayOnOtherScreen;
    // The queued layout refresh, else the owed pixel refresh; then the sweep that waited for them.
    std::function<void()> runQueuedTightRefresh;
    std::function<void()> scheduleTightFallbackRetry;
    // The last plan was refused because the bar seemed to be moving between displays.
    std::function<bool()> lastPlanRefusedMidMove;
    // Whether there is a sweep; lowering it; starting it under a shown packed cover.
    std::function<bool()> hasSweep;
    std::function<void(const char* why)> lowerSweep;
    std::function<void()> startSweepIfTight;
    std::function<double()> frontmostMenusMaxX;
    std::function<pid_t()> ownPID;
    std::function<void()> refreshCache;
    std::function<void(int line)> refreshTightLayout;
    std::function<void(int line)> refreshTightBackdrop;
    std::function<const std::map<std::string, replay::TightRoute>&()> drawnRoutes;
    // The frames of our own status buttons, in button order.
    std::function<std::vector<platform::Rect>()> ownButtonFrames;
    std::function<std::vector<std::string>()> ownIconsInApplePile;
    PackedRefreshes& refreshes;
    PackedRefusals& refusals;
    // The hide's retries (manager/HideRetries.h): their count and the last refusal's gap.
    HideRetries& retries;
  };

  explicit PackedReplanning(Needs needs);
  ~PackedReplanning();
  PackedReplanning(const PackedReplanning&) = delete;
  PackedReplanning& operator=(const PackedReplanning&) = delete;

  // Re-plans a shown packed cover and acts on the outcome; `tightInFlight` is set by the caller
  // and cleared here.
  void replanShownPackedCover(bool fromSpaceChange);
  // Tries the packed cover again while the plain cover stands in for it; the same contract.
  void retryPackedOverPlainCover();
  // Re-reads the bar when the front app's menus or another item reach under the packed cover;
  // answers whether it did.
  bool replanIfMenusUnderCover();
  void checkTightFenceAfterActivation();
  void refreshTightPixelsOnActivation();
  // Re-plans once per new set of our icons that stand on the bar but are missing from the
  // packed picture; forgets the set whenever no packed cover is shown. Each tick of the shield's
  // watch asks.
  void replanIfOwnIconsBackOnBar(bool packedCoverShown);

  // A new plan was adopted: moved items seen once before no longer count.
  void forgetFenceChanges() { pendingFenceChanges_.reset(); }
  // Whether the last packed cover tried was refused over a solid bar.
  void noteRefusalOverSolidBar(bool solidBar) { lastRefusalWasSolidBar_ = solidBar; }
  // A Space change allows a new re-sweep.
  void forgetSpaceReturnReplans() { spaceReturnReplans_ = 0; }

  [[nodiscard]] const std::optional<std::vector<std::string>>& pendingFenceChanges() const {
    return pendingFenceChanges_;
  }
  [[nodiscard]] bool lastRefusalWasSolidBar() const { return lastRefusalWasSolidBar_; }
  [[nodiscard]] int spaceReturnReplans() const { return spaceReturnReplans_; }
  [[nodiscard]] platform::Date lastActivationRefresh() const { return lastActivationRefresh_; }
  [[nodiscard]] const std::set<std::string>& ownIconsBackReplanned() const { return ownIconsBackReplanned_; }

  void setPendingFenceChangesForTesting(std::vector<std::string> ids) { pendingFenceChanges_ = std::move(ids); }
  void setSpaceReturnReplansForTesting(int replans) { spaceReturnReplans_ = replans; }
  void setLastActivationRefreshForTesting(platform::Date at) { lastActivationRefresh_ = at; }

  platform::Lifetime& lifetime() { return lifetime_; }

 private:
  // What a run acts on once `collapseTight` answered.
  void shownPackedCoverReplanned(bool shown, bool fromSpaceChange);
  void packedRetriedOverPlainCover(bool shown);

  Needs needs_;
  std::optional<std::vector<std::string>> pendingFenceChanges_;
  bool lastRefusalWasSolidBar_ = false;
  int spaceReturnReplans_ = 0;
  platform::Date lastActivationRefresh_ = 0;
  std::set<std::string> ownIconsBackReplanned_;
  platform::Lifetime lifetime_;
};
