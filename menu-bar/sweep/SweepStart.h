#pragma once

#include "platform/WeakRef.h"

#include <functional>

class AwayWait;
class BarItemCache;
class DodiRerCoverController;
class DodiRerSweep;
class PackedRefreshes;
class SweepRuns;

// Starting the sweep spacer once a hide is up on macOS 27, and what it waits for first: our
// icons being re-seated or in the system's pile, room held for an opened item, a packed plan in
// flight, our icons on another display's bar. Made and owned by the manager, which passes in
// what the start needs of the hide, the cover and the other families; main thread only.
class SweepStart {
 public:
  // What the start needs of the manager.
  struct Needs {
    std::function<bool()> mac27;
    std::function<bool()> tornDown;
    std::function<bool()> collapsed;
    // The cover while there is one.
    std::function<DodiRerCoverController*()> cover;
    // The spacer while there is one, held by the sweep's driver.
    std::function<DodiRerSweep*()> sweep;
    SweepRuns& runs;
    BarItemCache& cache;
    PackedRefreshes& refreshes;
    AwayWait& awayWait;
    // Room made for an item in the pile is held until the bar settled after its give-back.
    std::function<bool()> roomHeld;
    std::function<bool()> ownIconsInApplePile;
    std::function<void()> refreshCache;
    // A run that found nothing to sweep ends as a settled one.
    std::function<void()> sweepSettled;
  };

  explicit SweepStart(Needs needs);
  ~SweepStart();
  SweepStart(const SweepStart&) = delete;
  SweepStart& operator=(const SweepStart&) = delete;

  [[nodiscard]] bool tightInFlight() const { return tightInFlight_; }
  // Falling from true to false while the sweep waits for the plan starts it on the next turn.
  void setTightInFlight(bool inFlight);
  [[nodiscard]] bool packedLayoutShowing() const;
  void startWaitingSweepIfReady();
  // The queued layout refresh, else the owed pixel refresh; then the sweep that waited for them.
  void runQueuedTightRefresh();
  void startSweepIfTight();

  platform::Lifetime& lifetime() { return lifetime_; }

 private:
  Needs needs_;
  // A packed plan is being made or shown; the sweep and the refreshes wait for it.
  bool tightInFlight_ = false;
  platform::Lifetime lifetime_;
};
