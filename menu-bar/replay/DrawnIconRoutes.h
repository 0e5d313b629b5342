#pragma once

#include "menu-bar/manager/ManagerHold.h"
#include "menu-bar/own-icons/OwnIconRecords.h"
#include "menu-bar/packed/DodiRerTightCoverPlan.h"
#include "menu-bar/replay/DrawnIconRecords.h"
#include "platform/Geometry.h"
#include "platform/WeakRef.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

class DodiRerCoverController;
struct DodiRerResolution;

// The icons the shown packed cover draws: where a press on each goes (by drawn id), the covered
// band, where they are published for our panels and the broadcast, and presses on them: our own
// buttons are clicked at once; a press and release on another application's icon is replayed onto
// the real item under the cover. Made and owned by the manager, which passes in what the routes
// need of the hide and the cover; main thread only.
class DrawnIconRoutes {
 public:
  using TightRoute = replay::TightRoute;
  using Routes = std::map<std::string, TightRoute>;

  // A mouse-down on a drawn foreign icon waiting for its mouse-up.
  struct PendingReplay {
    std::string id;
    std::string key;
    std::string bundleID;
    std::optional<std::string> detail{};
    std::optional<std::string> identifier{};
    double minX = 0;
    bool rightClick = false;
    std::optional<platform::Rect> fixedFrame{};
  };

  // What a replayed click reports back, as the landing handling reads it.
  struct ReplayReport {
    bool didPost = false;
    bool clickAcknowledged = false;
    bool restoreAcknowledged = false;
    bool returned = false;  // the pointer ended within 2 pt of where it was to return
    std::optional<std::string> failure;
  };
  // Posts a replayed click and reports how it landed; runs off the main thread.
  using ReplayPost =
      std::function<ReplayReport(platform::Point at, platform::Point restoreTo, bool rightClick, std::int64_t window)>;

  // What the routes need of the manager.
  struct Needs {
    std::function<bool()> mac27;
    std::function<pid_t()> ownPID;
    // The cover while there is one.
    std::function<DodiRerCoverController*()> cover;
    // A press on a drawn icon nobody can reach: the hidden icons shown, hidden again after the delay.
    std::function<void()> revealInstead;
    // A foreign icon that cannot be replayed onto: its item opened another way.
    std::function<void(const PendingReplay&)> openInstead;
    std::function<bool()> tornDown;
    // A sweep that waits for our icons is started once they are published.
    std::function<bool()> sweepWaitsForOwnIcons;
    std::function<void()> startSweepIfTight;
    // Our own status buttons and their frames now.
    std::function<std::vector<ownicons::OwnIconButton>()> ownIconButtons;
    // A strong hold on the manager: a replay that has started runs to its post though the
    // manager be released meanwhile.
    std::function<ManagerHold()> keepManager;
  };

  explicit DrawnIconRoutes(Needs needs);
  ~DrawnIconRoutes();
  DrawnIconRoutes(const DrawnIconRoutes&) = delete;
  DrawnIconRoutes& operator=(const DrawnIconRoutes&) = delete;

  // A packed picture went up or was re-planned: its routes and covered band in global points.
  void adopt(const Routes& routes, const platform::Rect& band);
  // The packed cover's drawn icons are gone: their anchors, routes, band and pending clicks.
  void forget();
  // Publishes where the shown packed cover draws our buttons (to the drawn-anchor windows) and
  // other applications' icons (to the broadcast); rebuilds the unlisted icons' routes first. A
  // sweep that waited for our icons starts on the next turn.
  void publishDrawnAnchors(const DodiRerTightCoverPlan::Layout& layout);
  // Whether our buttons stand elsewhere than where the shown packed cover's routes saw them.
  [[nodiscard]] bool ownIconsMovedSincePlan() const;
  // Rebuilds the routes of drawn icons the census does not list ("u…" ids) from the band.
  void routeUnlisted(const DodiRerTightCoverPlan::Layout& layout);

  void glyphClicked(const std::string& id, bool rightClick);
  void glyphReleased(const std::optional<std::string>& id, bool rightClick);

  // The system-log line of a replay that fell short.
  [[nodiscard]] static std::string replayIncompleteLine(const ReplayReport& report);
  // The real post of a replayed click.
  [[nodiscard]] static ReplayReport postReplayClick(platform::Point at, platform::Point restoreTo, bool rightClick,
                                                    std::int64_t window);

  [[nodiscard]] const Routes& routes() const { return routes_; }
  [[nodiscard]] const std::optional<platform::Rect>& band() const { return band_; }
  [[nodiscard]] const std::optional<PendingReplay>& pendingReplay() const { return pendingReplay_; }
  [[nodiscard]] const std::optional<std::string>& openedForeignGlyph() const { return openedForeignGlyph_; }
  // Pointer moves during a replayed click are ours, not the user's.
  [[nodiscard]] bool replayingClick() const { return replayingClick_; }

  Routes& routesForTesting() { return routes_; }
  void setBandForTesting(const std::optional<platform::Rect>& band) { band_ = band; }
  void setPendingReplayForTesting(const std::optional<PendingReplay>& pending) { pendingReplay_ = pending; }
  void setOpenedForeignGlyphForTesting(const std::optional<std::string>& key) { openedForeignGlyph_ = key; }
  void setReplayingClickForTesting(bool replaying) { replayingClick_ = replaying; }
  void setReplayPostForTesting(ReplayPost post) { replayPost_ = std::move(post); }

  platform::Lifetime& lifetime() { return lifetime_; }

 private:
  struct Run;
  // Replays a press and release on a drawn icon onto the real item, or opens it another way.
  void replayForeignClick(const PendingReplay& pending);
  // Starts the replay through the shown packed cover; whether the press was dealt with here.
  bool startReplay(const PendingReplay& pending, const std::optional<DodiRerResolution>& resolved);
  void askForDestination(std::shared_ptr<Run> run);
  void postReplay(std::shared_ptr<Run> run);
  void cancelReplay(Run& run);
  [[nodiscard]] bool sameCoverShown(const Run& run) const;
  [[nodiscard]] std::optional<platform::Rect> itemFrame(const PendingReplay& pending) const;

  Needs needs_;
  Routes routes_;
  std::optional<platform::Rect> band_;
  std::optional<std::string> openedForeignGlyph_;
  std::optional<PendingReplay> pendingReplay_;
  bool replayingClick_ = false;
  ReplayPost replayPost_;
  platform::Lifetime lifetime_;
};
