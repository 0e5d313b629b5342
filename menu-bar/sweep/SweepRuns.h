#pragma once

#include "platform/Time.h"

#include <memory>
#include <optional>

namespace platform {
class WorkItem;
}

// What the manager keeps between the sweep spacer's runs: the retries after a refused run, the
// waits (for the plan in flight, for our icons to leave the system's pile, for a re-home run of
// our icons), the looks after an application change once nothing was found left of our icons,
// and a screen change held while our icons were on another display. Main thread only.
class SweepRuns {
 public:
  // --- Retries after a refused run ---
  [[nodiscard]] int retries() const { return retries_; }
  void forgetRetries() { retries_ = 0; }
  // Counts one more retry of a refused run; false once the retries are used up.
  [[nodiscard]] bool takeRetry();

  // --- Nothing left of our icons and no arrow: the sweep stays down ---
  [[nodiscard]] bool foundNothingLeft() const { return foundNothingLeft_; }
  // True only the first time, so the finding is logged and followed up once.
  bool noteNothingLeft();
  void forgetNothingLeft() { foundNothingLeft_ = false; }

  // --- Looks after a launch or a quit; a new round outdates the one before ---
  [[nodiscard]] int startLooks() { return ++lookGeneration_; }
  [[nodiscard]] bool looksCurrent(int generation) const { return generation == lookGeneration_; }
  [[nodiscard]] int looksStarted() const { return lookGeneration_; }

  // --- Waiting for the plan in flight ---
  [[nodiscard]] bool waitingForPlan() const { return waitingForPlan_; }
  // True when the wait begins (it is logged once).
  bool waitForPlan();
  void planReady() { waitingForPlan_ = false; }

  // --- Waiting for our own icons to leave the system's pile ---
  [[nodiscard]] bool waitsForOwnIcons() const { return waitsForOwnIcons_; }
  // True when the wait begins (it is logged once).
  bool waitForOwnIcons();
  void ownIconsOutOfPile() { waitsForOwnIcons_ = false; }

  // --- A re-home run of our icons, capped by work that ends it ---
  [[nodiscard]] const std::optional<platform::Date>& ownIconsMovingSince() const { return ownIconsMovingSince_; }
  [[nodiscard]] bool rehomeCapped() const { return rehomeCap_ != nullptr; }
  // Replaces a run still open, cancelling its cap.
  void rehomeRunStarts(platform::Date now, std::shared_ptr<platform::WorkItem> cap);
  // Cancels the cap; true when a run was open (the sweep then looks again).
  [[nodiscard]] bool rehomeRunEnds();

  // --- A screen change while our icons are away, answered on their return ---
  [[nodiscard]] bool screensChangedWhileAway() const { return screensChangedWhileAway_; }
  void holdScreensChange() { screensChangedWhileAway_ = true; }
  void forgetScreensChange() { screensChangedWhileAway_ = false; }
  // True once per held change.
  [[nodiscard]] bool takeHeldScreensChange();

  void setRetriesForTesting(int retries) { retries_ = retries; }
  void setScreensChangedWhileAwayForTesting(bool changed) { screensChangedWhileAway_ = changed; }
  void setOwnIconsMovingSinceForTesting(std::optional<platform::Date> since) { ownIconsMovingSince_ = since; }

 private:
  int retries_ = 0;
  bool foundNothingLeft_ = false;
  int lookGeneration_ = 0;
  bool waitingForPlan_ = false;
  bool waitsForOwnIcons_ = false;
  std::optional<platform::Date> ownIconsMovingSince_;
  std::shared_ptr<platform::WorkItem> rehomeCap_;
  bool screensChangedWhileAway_ = false;
};
