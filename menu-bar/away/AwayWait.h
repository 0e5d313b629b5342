#pragma once

#include "platform/Geometry.h"
#include "platform/Time.h"
#include "platform/WeakRef.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class DodiRerCoverController;
namespace platform {
class StatusItem;
class Timer;
class Window;
}  // namespace platform

// The wait for our icons to come back from another display's bar (macOS 27): the cover and
// every photograph belong to the first screen's bar, so while the system shows our icons
// elsewhere the cover work waits on a 1 s poll, a small patch covers the stretch of the first
// bar where hidden icons would show, and whatever waited is picked up once the icons are back.
// Made and owned by the manager, which passes in what the wait needs of the hide, the cover, the
// packed cover and the sweep; main thread only.
class AwayWait {
 public:
  // What the wait needs of the manager.
  struct Needs {
    std::function<bool()> mac27;
    std::function<bool()> tornDown;
    std::function<bool()> collapsed;
    std::function<bool()> hideArmed;
    // The chevron's status item; none before it is made.
    std::function<platform::StatusItem*()> controlItem;
    // The cover while there is one; `ensureCover` makes it when there is none.
    std::function<DodiRerCoverController*()> cover;
    std::function<DodiRerCoverController&()> ensureCover;
    // The hide is armed but off: a launch restore waits for our icons, or a refusal left it off.
    std::function<bool()> hideWaitsOff;
    // Whether a hide now could take the packed cover.
    std::function<bool()> packedCoverUsable;
    // Runs a launch restore that waited for our icons again; false when none waited.
    std::function<bool()> resumeWaitingLaunchRestore;
    // Back on the first bar: the redraws noted while away are forgotten, a screens change the
    // sweep held is handed to it.
    std::function<void()> forgetForeignChangesWhileAway;
    std::function<void()> lowerSweepAfterHeldScreensChange;
    // A look at other applications' icons on the hidden bars, while still away.
    std::function<void()> lookAtForeignIconsWhileAway;
    // The packed cover: its plan, its owed refreshes and what follows a hide.
    std::function<bool()> tightInFlight;
    std::function<void(bool)> setTightInFlight;
    std::function<void(std::function<void(bool)>)> collapseTight;
    std::function<void()> owePixelRefresh;
    std::function<void()> oweLayoutRefresh;
    std::function<void()> runQueuedTightRefresh;
    std::function<void(int line)> refreshBackdropIfOwed;
    std::function<void()> startSweepIfTight;
    std::function<void()> scheduleOwnIconPostCheck;
    std::function<void()> freshShieldAttempt;
    std::function<void(const std::string& reason)> reapplyHideUnhiddenByRefusal;
    std::function<void(int line)> reveal;
    // A plain hide without a completion.
    std::function<void()> hide;
  };

  // The display on whose bar our icons were last seen away, and since when.
  struct Seen {
    std::uint32_t screen = 0;
    platform::Date since = platform::kDistantPast;
  };

  explicit AwayWait(Needs needs);
  ~AwayWait();
  AwayWait(const AwayWait&) = delete;
  AwayWait& operator=(const AwayWait&) = delete;

  // Our chevron stands on a display other than the first one's (macOS 27, two screens or more).
  [[nodiscard]] bool barAwayOnOtherScreen() const;
  // Starts the 1 s poll unless it runs; notes the display our icons are on.
  void waitForBarToReturn();
  // While a hide waits off: a patch over the first bar's stretch where hidden icons would show.
  void coverHiddenIconsWhileHideWaits();
  // The stretch left of the packed cover, covered while the hide is on and our icons are away.
  void checkLeftOfCoverWhileAway();
  void placeAwayPatch(const std::vector<platform::Rect>& items, const platform::Rect& screenFrame);
  // Re-plans the packed cover once our icons are back from the bar it was planned on.
  void replanAfterAway();
  void lookAgainAfterSpaceChangeWhileAway();

  // The hide went up while our icons were away: it was planned on the other bar.
  [[nodiscard]] bool plannedAway() const { return plannedAway_; }
  void setPlannedAway(bool planned) { plannedAway_ = planned; }
  // A launch restore tries a hide on the other bar: a refusal does not wait for the return.
  [[nodiscard]] bool launchAwayTry() const { return launchAwayTry_; }
  void setLaunchAwayTry(bool trying) { launchAwayTry_ = trying; }
  // The user clicked the waiting hide's patch away; it stays down until our icons return.
  void dismissWaitPatch() { waitPatchDismissed_ = true; }
  // When a plan first saw our icons on `display`'s bar; a plan of the first bar forgets it.
  platform::Date seenAwaySince(std::uint32_t display, platform::Date now);
  void forgetSeenAway() { seen_.reset(); }

  // The late look at the hidden bars: one per burst of foreign redraws, a newer burst voids it.
  void newForeignBurst();
  // The token of the look now owed; none when this burst had its look.
  std::optional<int> takeRelook();
  [[nodiscard]] bool relookCurrent(int token) const { return relookToken_ == token; }

  [[nodiscard]] const std::shared_ptr<platform::Timer>& timer() const { return timer_; }
  [[nodiscard]] int ticks() const { return ticks_; }
  [[nodiscard]] const std::optional<Seen>& seen() const { return seen_; }
  [[nodiscard]] bool patchInFlight() const { return patchInFlight_; }
  [[nodiscard]] int spaceLookToken() const { return spaceLookToken_; }
  [[nodiscard]] int relookToken() const { return relookToken_; }
  [[nodiscard]] bool relookUsed() const { return relookUsed_; }

  platform::Lifetime& lifetime() { return lifetime_; }

 private:
  // While away: points the cover at the bar our icons are on.
  void showCoverWhereOurButtonsAre();
  // One tick of the 1 s wait for our icons to come back.
  void poll();
  // Picks up what waited once our icons are back on the first screen's bar.
  void barReturned();
  // Takes the away patch down when one is shown; quiet otherwise.
  void dropAwayPatch();
  // The owed packed refreshes, the waiting sweep and the backdrop, after a return or a re-plan.
  void followUpsAfterAway();
  // The chevron's window while the chevron has a button.
  [[nodiscard]] const platform::Window* chevronWindow() const;

  Needs needs_;
  std::shared_ptr<platform::Timer> timer_;
  int ticks_ = 0;
  bool plannedAway_ = false;
  bool launchAwayTry_ = false;
  std::optional<Seen> seen_;
  bool patchInFlight_ = false;
  bool waitPatchDismissed_ = false;
  int spaceLookToken_ = 0;
  int relookToken_ = 0;
  bool relookUsed_ = false;
  platform::Lifetime lifetime_;
};
