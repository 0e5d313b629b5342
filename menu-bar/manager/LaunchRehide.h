#pragma once

#include "platform/WeakRef.h"

#include <functional>
#include <optional>
#include <string>

class AwayWait;
class LockWait;
class PileReading;
struct HideNotice;

// Bringing back, once the bar is ready, a hide that is armed but off: at launch, after a locked
// screen or a refusal, and when our icons come back from another display's bar. Waits for our
// icons to be placed, for the unlock and for the bar to come back, tries the hide a few times
// and tells the user once when it gives up. Made and owned by the manager, which passes in what
// it needs of the hide, the pile's reading and the lock and away waits; main thread only.
class LaunchRehide {
 public:
  // What the restore needs of the manager.
  struct Needs {
    std::function<bool()> mac27;
    std::function<bool()> tornDown;
    std::function<bool()> collapsed;
    std::function<bool()> hideArmed;
    // Nothing when our status items look placed; else what is misplaced, for the log.
    std::function<std::optional<std::string>()> ownIconsUnplaced;
    // A hide (quiet while revalidating) whose completion learns whether it went up.
    std::function<void(bool revalidating, std::function<void(bool)>)> hide;
    std::function<bool()> tightInFlight;
    std::function<bool()> revealDropPending;
    std::function<int()> noticesEmitted;
    std::function<void(const HideNotice&)> emitNotice;
    // The hide gave up: a refusal left it off; the later retry of such a hide.
    std::function<void()> noteUnhiddenByRefusal;
    std::function<void(const std::string& reason)> reapplyHideUnhiddenByRefusal;
    LockWait& lockWait;
    AwayWait& awayWait;
    // Reads the system's overflow before the first hide of a run.
    PileReading& pileReading;
  };

  explicit LaunchRehide(Needs needs);
  ~LaunchRehide();
  LaunchRehide(const LaunchRehide&) = delete;
  LaunchRehide& operator=(const LaunchRehide&) = delete;

  // One step of the restore; (0, 0) starts it, and a start while one runs changes nothing.
  void restore(int attempt, int placementWait);

  // The restore waits for our icons to come back from another display's bar.
  [[nodiscard]] bool waiting() const { return waiting_; }
  // Ends that wait; whether the restore waited.
  bool takeWaiting();
  [[nodiscard]] bool running() const { return running_; }
  [[nodiscard]] bool lateRetryDone() const { return lateRetryDone_; }

  void setWaitingForTesting(bool waiting) { waiting_ = waiting; }

  platform::Lifetime& lifetime() { return lifetime_; }

 private:
  Needs needs_;
  int noticeBaseline_ = 0;
  bool lateRetryDone_ = false;
  bool running_ = false;
  bool waiting_ = false;
  platform::Lifetime lifetime_;
};
